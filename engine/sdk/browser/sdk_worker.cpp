// The browser build's SdkWorker: the page has no threads (they would need SharedArrayBuffer and
// cross-origin isolation from every host), so Advance runs the due work itself, in the same
// order and at the same clock readings as the worker thread would, and returns once nothing is
// due. Work posted by work runs in the same Advance when it is due by then.
#include <algorithm>

#include "engine/sdk/sdk_worker.h"

namespace engine {

SdkWorker::SdkWorker() = default;

SdkWorker::~SdkWorker() = default;

void SdkWorker::Post(double latency, std::function<void()> work) {
  items_.push_back({now_ + std::max(0.0, latency), nextOrder_++, std::move(work)});
}

void SdkWorker::Advance(double now) {
  now_ = std::max(now_, now);
  // Work may post or run Advance itself: each item leaves the queue before it runs.
  if (busy_) return;
  busy_ = true;
  for (int index = NextDue(); index >= 0; index = NextDue()) {
    std::function<void()> work = std::move(items_[index].work);
    items_.erase(items_.begin() + index);
    RunGuarded(work);
  }
  busy_ = false;
}

double SdkWorker::now() const {
  return now_;
}

std::size_t SdkWorker::pending() const {
  return items_.size();
}

void SdkWorker::Run() {}

}  // namespace engine
