/*
 * Drives SdkWorker by hand: work is posted with a due time and Advance moves the worker's clock,
 * so no case has to sleep. The cases fix the order of execution, the thread it happens on, and
 * what becomes of work that posts more work, throws, or is never reached.
 */
#include "engine/sdk/sdk_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(SdkWorker, RunsWorkOnItsOwnThreadOnceTheClockReachesItsDueTime) {
  SdkWorker worker;
  std::mutex mutex;
  std::vector<std::string> ran;
  std::thread::id ranOn;
  auto note = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      ran.push_back(name);
      ranOn = std::this_thread::get_id();
    };
  };
  worker.Post(1.0, note("late"));
  worker.Post(0.5, note("a"));
  worker.Post(0.5, note("b"));  // same due time: posting order
  worker.Advance(0.4);
  EXPECT_TRUE(ran.empty());
  worker.Advance(0.5);
  // Read without the mutex, which is sound only because Advance returns after the due work has
  // finished.
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(ranOn, std::this_thread::get_id());
  worker.Advance(0.2);  // the clock never goes back
  EXPECT_DOUBLE_EQ(worker.now(), 0.5);
  worker.Advance(2);
  EXPECT_EQ(ran.back(), "late");
  EXPECT_EQ(worker.pending(), 0u);
}

TEST(SdkWorker, WorkPostedByWorkThatIsDueRunsInTheSameAdvance) {
  SdkWorker worker;
  std::atomic<int> steps = 0;
  worker.Post(0, [&] {
    ++steps;
    worker.Post(0, [&] { ++steps; });
    worker.Post(5, [&] { ++steps; });
  });
  worker.Advance(0);
  // The outer work and its follow-up due at 0 make two; the one due at 5 stays pending. Posting
  // from inside a callback must not deadlock.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(worker.pending(), 1u);
}

TEST(SdkWorker, WorkLeftAtDestructionIsDropped) {
  std::atomic<int> runs = 0;
  {
    SdkWorker worker;
    worker.Post(10, [&] { ++runs; });
  }
  EXPECT_EQ(runs, 0);
}

TEST(SdkWorker, FailingWorkIsReportedAndTheWorkerGoesOn) {
  SdkWorker worker;
  std::atomic<int> runs = 0;
  // Work due at once may run on the worker before Advance: capture from the first Post.
  testing::internal::CaptureStderr();
  worker.Post(0, [] { throw std::runtime_error("boom"); });
  worker.Post(0, [&] { ++runs; });
  worker.Advance(0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sdk: a callback failed: boom"), std::string::npos);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace engine
