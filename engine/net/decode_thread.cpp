/*
 * One mutex guards both queues, the count and the stop flag; a job passes from queue_ to the
 * worker, which decodes it with the mutex released, and then to done_ for Collect to take.
 */
#include "engine/net/decode_thread.h"

#include <utility>

namespace engine {

DecodeThread::~DecodeThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DecodeThread::Push(std::shared_ptr<Job> job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++unfinished_;
    // Run blocks on mutex_ until this scope ends, so the new thread finds the job already queued.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

std::vector<std::shared_ptr<DecodeThread::Job>> DecodeThread::Collect(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) finished_.wait(lock, [this] { return unfinished_ == 0; });
  return std::exchange(done_, {});
}

void DecodeThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // Checked before the queue, so shutdown does not wait for jobs still queued.
    if (stop_) return;
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    if (!job->abandoned.load()) {
      if (decoder_) {
        job->image = decoder_->Decode(job->bytes, job->limits, job->fit, job->error);
        if (!job->image && job->error.empty()) job->error = "unreadable picture";
      } else {
        job->error = "no picture decoder";
      }
    }
    job->bytes = {};  // the download is not needed any more; free it before the next one
    lock.lock();
    done_.push_back(std::move(job));
    // Abandoned and failed jobs count down too, or Collect(true) would never return.
    --unfinished_;
    finished_.notify_all();
  }
}

}  // namespace engine
