// Decodes downloaded pictures on a thread of its own, so that no frame waits for one: jobs go in
// on the main thread and come back out on it, in the order they went in. One job at a time,
// so at most one full-size picture is in memory while it is shrunk to its box.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/web_image.h"

namespace engine {

class DecodeThread {
 public:
  struct Job {
    // In: set before Push, not touched by the main thread afterwards.
    std::string bytes;
    ImageLimits limits;
    ImageFit fit;
    // Out: read once Collect has returned the job.
    std::optional<WebImage> image;
    std::string error;
    // Set by the main thread when nobody wants the picture any more; the job is then skipped.
    std::atomic<bool> abandoned{false};
  };

  explicit DecodeThread(std::shared_ptr<const ImageDecoder> decoder)
      : decoder_(std::move(decoder)) {}
  // Lets the job under way finish and drops the rest.
  ~DecodeThread();
  DecodeThread(const DecodeThread&) = delete;
  DecodeThread& operator=(const DecodeThread&) = delete;

  void Push(std::shared_ptr<Job> job);
  // The jobs finished since the last call, in the order they were pushed. With `wait`, waits
  // first until every job pushed so far has finished.
  std::vector<std::shared_ptr<Job>> Collect(bool wait);

 private:
  void Run();

  std::shared_ptr<const ImageDecoder> decoder_;
  std::mutex mutex_;
  std::condition_variable wake_;      // a job came in, or stop
  std::condition_variable finished_;  // a job finished
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::shared_ptr<Job>> done_;
  std::size_t unfinished_ = 0;  // pushed, not yet in done_
  bool stop_ = false;
  std::thread thread_;  // started with the first job
};

}  // namespace engine
