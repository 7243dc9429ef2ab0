// A worker thread that runs posted work once the engine's clock has reached its due time, the
// way a platform SDK calls back on a thread of its own.
//
// The clock is the engine's real time, handed in by Advance once a frame: a headless run (far
// faster than the wall clock) sees the same latencies on every run. Advance returns only once
// the worker has run everything due by then, so the frame that passes a due time always sees its
// effects and scripted runs repeat exactly; the work itself still runs on the worker thread.
//
// Work must not wait for the main thread (Advance is waiting for it). Work still queued when the
// worker is destroyed is dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SdkWorker {
 public:
  SdkWorker();
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  // Runs `work` on the worker once the clock reaches now + `latency` seconds (negative: now).
  // Work due at the same time runs in the order it was posted. Any thread.
  void Post(double latency, std::function<void()> work);
  // Moves the clock to `now` (it never goes back) and returns once all work due at or before
  // `now` has run.
  // Main thread.
  void Advance(double now);
  double now() const;
  // Work posted and not yet run.
  std::size_t pending() const;

 private:
  struct Item {
    double due;
    std::uint64_t order;
    std::function<void()> work;
  };

  void Run();
  // The index of the earliest item due by the clock, or -1. Call with mutex_ held.
  int NextDue() const;
  // Runs one item's work; a callback that throws costs one stderr line, never the worker.
  static void RunGuarded(const std::function<void()>& work);

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: new clock, new work or stop
  std::condition_variable idle_;  // Advance: the worker ran what was due
  std::vector<Item> items_;
  std::uint64_t nextOrder_ = 0;
  double now_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// Here rather than in either build's worker, so the threaded one and the browser's run due
// work in the same order: earliest due first, then in the order it was posted.
inline int SdkWorker::NextDue() const {
  int best = -1;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const Item& item = items_[i];
    if (item.due > now_) continue;
    if (best < 0 || item.due < items_[best].due ||
        (item.due == items_[best].due && item.order < items_[best].order))
      best = i;
  }
  return best;
}

inline void SdkWorker::RunGuarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sdk: a callback failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "sdk: a callback failed\n");
  }
}

}  // namespace engine
