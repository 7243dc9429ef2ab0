// The browser build's DecodeThread: the page has no threads, so a picture is decoded on the main
// thread when it is pushed, and Collect hands it back in the order it came.
#include <utility>

#include "engine/net/decode_thread.h"

namespace engine {

DecodeThread::~DecodeThread() = default;

void DecodeThread::Push(std::shared_ptr<Job> job) {
  if (!job->abandoned) {
    if (decoder_) {
      job->image = decoder_->Decode(job->bytes, job->limits, job->fit, job->error);
    } else {
      job->error = "no picture decoder";
    }
  }
  job->bytes.clear();
  done_.push_back(std::move(job));
}

std::vector<std::shared_ptr<DecodeThread::Job>> DecodeThread::Collect(bool) {
  return std::exchange(done_, {});
}

void DecodeThread::Run() {}

}  // namespace engine
