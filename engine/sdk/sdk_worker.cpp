#include "engine/sdk/sdk_worker.h"

#include <algorithm>

namespace engine {

SdkWorker::SdkWorker() : thread_([this] { Run(); }) {}

SdkWorker::~SdkWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SdkWorker::Post(double latency, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    items_.push_back({now_ + std::max(0.0, latency), nextOrder_++, std::move(work)});
  }
  wake_.notify_all();
}

void SdkWorker::Advance(double now) {
  std::unique_lock lock(mutex_);
  now_ = std::max(now_, now);
  // Most frames have nothing due: waking the worker for them would cost a thread switch each.
  if (!busy_ && NextDue() < 0) return;
  wake_.notify_all();
  idle_.wait(lock, [this] { return stop_ || (!busy_ && NextDue() < 0); });
}

double SdkWorker::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::size_t SdkWorker::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void SdkWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || NextDue() >= 0; });
    if (stop_) break;
    const int index = NextDue();
    std::function<void()> work = std::move(items_[index].work);
    items_.erase(items_.begin() + index);
    busy_ = true;
    // The lock is free while the work runs: it may post more, and the main thread may read.
    lock.unlock();
    RunGuarded(work);
    work = nullptr;
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace engine
