/*
 * Steps a TaskScheduler by hand with its own Time, without an engine, and checks when tasks
 * resume, how cancellation and errors travel, and who reports them. Forget and Start run a task's
 * first step at once; later steps run in Resume or ResumeEndOfFrame once the awaited thing is
 * ready. Cancellation surfaces as a TaskCanceled thrown at the await, which passes through parents
 * until caught and otherwise ends the task silently. Other errors take the same path but are
 * printed if nobody takes them. Phase markers in the log show which phase a step ran in.
 */
#include "engine/flow/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

class TaskTest : public ::testing::Test {
 protected:
  // One frame as the engine runs it: the resume phase, then the end-of-frame phase.
  void Frame(double dt = 0.25) {
    time.Advance(dt);
    log.push_back("main" + std::to_string(time.frameCount));
    tasks.Resume(time);
    log.push_back("end" + std::to_string(time.frameCount));
    tasks.ResumeEndOfFrame(time);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }

  Time time;
  TaskScheduler tasks{time};
  Log log;
};

// Sets a flag when the task's frame is destroyed, however the task ended.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

enum class Wait { Scaled, Real, NextFrame };

// One wait and the frame it should end in. With 0.25 s frames, 0.5 s takes 2 frames at full speed
// and 4 at half speed, where each adds 0.125 s.
struct DelayCase {
  const char* name;
  Wait wait;
  float seconds;
  float timeScale;
  std::uint64_t resumesAtFrame;  // 0: not within the frames run
  bool fromFrameHook = false;    // started in frame 1 before its resume phase, as a hook does
};

void PrintTo(const DelayCase& c, std::ostream* os) {
  *os << c.name;
}

Task<> WaitOnce(Wait wait, float seconds, const Time& time, std::uint64_t& resumedAt) {
  switch (wait) {
    case Wait::Scaled:
      co_await Delay(seconds);
      break;
    case Wait::Real:
      co_await DelayReal(seconds);
      break;
    case Wait::NextFrame:
      co_await WaitNextFrame();
      break;
  }
  resumedAt = time.frameCount;
}

class TaskDelayTest : public TaskTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(TaskDelayTest, ResumesAtTheFirstFrameWhoseClockReachesTheDelay) {
  const DelayCase& c = GetParam();
  time.timeScale = c.timeScale;
  std::uint64_t resumedAt = 0;
  if (c.fromFrameHook) time.Advance(0.25);
  ::testing::internal::CaptureStderr();
  tasks.Forget(WaitOnce(c.wait, c.seconds, time, resumedAt));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(resumedAt, 0u) << "never resumes inside the awaiting call";
  if (c.fromFrameHook) {
    // Frame 1's own phases must not end a wait begun in that frame, even a zero one. A 0.25 s wait
    // begun at clock 0.25 ends in frame 2, at 0.5.
    tasks.Resume(time);
    tasks.ResumeEndOfFrame(time);
  }
  Frames(12);  // 0.25 s each
  EXPECT_EQ(resumedAt, c.resumesAtFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Task, TaskDelayTest,
    ::testing::Values(DelayCase{"Scaled", Wait::Scaled, 0.5f, 1, 2},
                      DelayCase{"ScaledZeroWaitsForTheNextFrame", Wait::Scaled, 0, 1, 1},
                      DelayCase{"ScaledNegativeCountsAsZero", Wait::Scaled, -3, 1, 1},
                      DelayCase{"ScaledAtHalfSpeed", Wait::Scaled, 0.5f, 0.5f, 4},
                      DelayCase{"ScaledNeverEndsWhilePaused", Wait::Scaled, 0.5f, 0, 0},
                      DelayCase{"RealGoesOnWhilePaused", Wait::Real, 0.5f, 0, 2},
                      DelayCase{"RealIgnoresTheScale", Wait::Real, 0.5f, 0.5f, 2},
                      DelayCase{"NextFrame", Wait::NextFrame, 0, 0, 1},
                      DelayCase{"ScaledZeroFromAFrameHook", Wait::Scaled, 0, 1, 2, true},
                      DelayCase{"ScaledFromAFrameHook", Wait::Scaled, 0.25f, 1, 2, true},
                      DelayCase{"NextFrameFromAFrameHook", Wait::NextFrame, 0, 1, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

Task<> FramePhases(Log& log) {
  log.push_back("a");
  co_await WaitEndOfFrame();
  log.push_back("b");
  co_await WaitEndOfFrame();  // begun during the end-of-frame phase: the next frame's
  log.push_back("c");
  co_await WaitNextFrame();
  log.push_back("d");
}

TEST_F(TaskTest, EndOfFrameResumesAfterTheResumePhaseAndWaitsBegunInAPhaseWaitForTheNext) {
  tasks.Forget(FramePhases(log));
  Frames(3);
  // `b` comes in end1 and its following wait skips the phase it began in, so `c` comes in end2;
  // the next-frame wait then ends in main3, where `d` precedes end3.
  EXPECT_EQ(log, (Log{"a", "main1", "end1", "b", "main2", "end2", "c", "main3", "d", "end3"}));
  EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(TaskTest, UntilIsFirstCheckedNextFrameThenOncePerResumePhase) {
  bool flag = true;
  int checks = 0;
  bool done = false;
  // State comes in as parameters, not captures: the closure is a temporary gone after this
  // statement, while parameters live in the coroutine frame. The inner predicate may capture,
  // since it stays alive until its co_await ends and refers to that frame's parameters.
  tasks.Forget([](const bool& flag, int& checks, bool& done) -> Task<> {
    co_await Until([&] {
      ++checks;
      return flag;
    });
    done = true;
  }(flag, checks, done));
  EXPECT_EQ(checks, 0) << "not checked inside the awaiting call, even when already true";
  flag = false;
  Frames(3);
  EXPECT_EQ(checks, 3);
  EXPECT_FALSE(done);
  flag = true;
  Frame();
  EXPECT_TRUE(done);
  // One more frame after success shows the predicate is dropped: three false checks and one true
  // make 4.
  Frame();
  EXPECT_EQ(checks, 4);
}

Task<> GuardedWait(CancellationToken token, bool& destroyed, Log& log) {
  Guard guard{&destroyed};
  log.push_back("started");
  // Far longer than the frames run, so only cancellation or destruction of the coroutine frame
  // ends this wait.
  co_await Delay(100, token);
  log.push_back("after");
}

TEST_F(TaskTest, CancelledTaskEndsSilentlyAtTheNextResumePhase) {
  CancellationSource source;
  bool destroyed = false;
  tasks.Forget(GuardedWait(source.Token(), destroyed, log));
  Frame();
  source.Cancel();
  source.Cancel();  // twice is fine
  EXPECT_FALSE(destroyed) << "cancelling resumes nothing inside the call";
  ::testing::internal::CaptureStderr();
  Frame();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The flag is set by unwinding: the cancelled await throws, so `after` is never logged.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log, (Log{"started", "main1", "end1", "main2", "end2"}));
  EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST_F(TaskTest, TokenAlreadyCancelledEndsTheTaskAtTheAwait) {
  CancellationSource source;
  source.Cancel();
  bool destroyed = false;
  tasks.Forget(GuardedWait(source.Token(), destroyed, log));
  // No frame has run: the await threw inside Forget and the task was destroyed before that call
  // returned.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log, (Log{"started"}));
}

TEST_F(TaskTest, DestroyingTheSourceCancelsItsTasks) {
  auto source = std::make_unique<CancellationSource>();
  bool destroyed = false;
  tasks.Forget(GuardedWait(source->Token(), destroyed, log));
  // The suspended task still holds a token here, so the cancelled state must outlive the source.
  source.reset();
  Frame();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(tasks.RunningCount(), 0u);
}

TEST(CancellationSource, TokensFollowTheirSource) {
  EXPECT_FALSE(CancellationToken().IsCancellationRequested());
  EXPECT_FALSE(CancellationToken().CanBeCancelled());

  CancellationSource a;
  CancellationToken token = a.Token();
  CancellationToken copy = token;
  EXPECT_FALSE(copy.IsCancellationRequested());
  a = CancellationSource();  // the replaced source counts as destroyed
  EXPECT_TRUE(token.IsCancellationRequested());
  EXPECT_TRUE(copy.IsCancellationRequested());
  EXPECT_FALSE(a.Token().IsCancellationRequested()) << "the new source starts uncancelled";

  CancellationSource moved = std::move(a);
  EXPECT_FALSE(moved.IsCancellationRequested());
  // A moved-from source hands out tokens that already read as cancelled, so a task given one ends
  // at the await that uses it.
  EXPECT_TRUE(a.Token().IsCancellationRequested());  // NOLINT(bugprone-use-after-move)
}

Task<int> Child(Log& log, CancellationToken token = {}) {
  log.push_back("child");
  co_await Delay(0.5f, token);
  co_return 7;
}

Task<> Parent(Log& log, CancellationToken token = {}) {
  log.push_back("parent");
  int value = co_await Child(log, token);
  log.push_back("value " + std::to_string(value));
}

TEST_F(TaskTest, AwaitedChildRunsAtOnceOnTheParentsSchedulerAndReturnsItsValue) {
  tasks.Forget(Parent(log));
  EXPECT_EQ(log, (Log{"parent", "child"}));
  log.clear();
  // The child's 0.5 s takes two frames. Its value reaches the parent within main2, so returning
  // from an awaited child costs no extra frame.
  Frames(2);
  EXPECT_EQ(log, (Log{"main1", "end1", "main2", "value 7", "end2"}));
}

TEST_F(TaskTest, CancellationInAChildUnwindsTheParentUnlessCaught) {
  CancellationSource source;
  tasks.Forget(Parent(log, source.Token()));
  bool caught = false;
  tasks.Forget([](Log& log, CancellationToken token, bool& caught) -> Task<> {
    try {
      co_await Child(log, token);
    } catch (const TaskCanceled&) {
      caught = true;
    }
    // Takes no token, so it waits normally although the source is cancelled. The catch ran in
    // main1, hence `went on` in main2.
    co_await WaitNextFrame();
    log.push_back("went on");
  }(log, source.Token(), caught));
  source.Cancel();
  log.clear();
  Frames(2);
  EXPECT_TRUE(caught);
  EXPECT_EQ(log, (Log{"main1", "end1", "main2", "went on", "end2"}));
}

Task<int> Fails(bool first) {
  // With `first` the error comes before any suspension; otherwise it is raised in a later resume
  // phase.
  if (!first) co_await WaitNextFrame();
  throw std::runtime_error("boom");
}

TEST_F(TaskTest, ErrorsAreReportedOnceAndNeverThrown) {
  struct Case {
    const char* name;
    // A factory, so each case builds its task after its own capture has begun.
    std::function<Task<>()> task;
    const char* expected;
  };
  const Case cases[] = {
      {"in the first step",
       [] { return [](Task<int> t) -> Task<> { co_await std::move(t); }(Fails(true)); },
       "task: ended by an error: boom\n"},
      {"after a wait",
       [] { return [](Task<int> t) -> Task<> { co_await std::move(t); }(Fails(false)); },
       "task: ended by an error: boom\n"},
      {"in a predicate",
       [] {
         return []() -> Task<> {
           co_await Until([]() -> bool { throw std::runtime_error("bad poll"); });
         }();
       },
       "task: ended by an error: bad poll\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    // The second frame would bring out a repeated report, which the exact comparison below would
    // catch.
    EXPECT_NO_THROW({
      tasks.Forget(c.task());
      Frames(2);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    EXPECT_EQ(tasks.RunningCount(), 0u);
  }
}

TEST_F(TaskTest, ParentCatchesAChildsError) {
  std::string caught;
  tasks.Forget([](std::string& caught) -> Task<> {
    try {
      co_await Fails(false);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  }(caught));
  ::testing::internal::CaptureStderr();
  // The child throws in this resume phase and the error crosses the co_await into the parent's try
  // block; being caught, it is not printed.
  Frame();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(caught, "boom");
}

TEST_F(TaskTest, StartedTaskCanBeAwaitedFromAnotherTask) {
  TaskHandle<int> handle = tasks.Start(Child(log));
  EXPECT_EQ(handle.status(), TaskStatus::Pending);
  EXPECT_EQ(handle.Result(), nullptr);
  std::optional<int> seen;
  tasks.Forget([](TaskHandle<int> h, std::optional<int>& seen) -> Task<> { seen = co_await h; }(
                                                                   handle, seen));
  Frame();
  EXPECT_FALSE(seen);
  Frame();  // the child ends; its awaiter, polled after it, sees that in the same phase
  EXPECT_EQ(handle.status(), TaskStatus::Succeeded);
  ASSERT_NE(handle.Result(), nullptr);
  EXPECT_EQ(*handle.Result(), 7);
  EXPECT_EQ(seen, 7);

  // Awaiting a handle that is already done does not wait.
  seen.reset();
  tasks.Forget([](TaskHandle<int> h, std::optional<int>& seen) -> Task<> { seen = co_await h; }(
                                                                   handle, seen));
  EXPECT_EQ(seen, 7);
}

TEST_F(TaskTest, StartedTaskErrorGoesToItsAwaiterOrIsReportedWhenNobodyLooks) {
  TaskHandle<int> awaited = tasks.Start(Fails(false));
  std::string caught;
  tasks.Forget([](TaskHandle<int> h, std::string& caught) -> Task<> {
    try {
      co_await h;
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  }(awaited, caught));
  TaskHandle<int> ignored = tasks.Start(Fails(false));
  ::testing::internal::CaptureStderr();
  Frames(2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "reported only once nobody can look";
  EXPECT_EQ(caught, "boom");
  EXPECT_EQ(ignored.status(), TaskStatus::Faulted);
  ::testing::internal::CaptureStderr();
  // Reading status() does not count as taking the error, so dropping this last handle prints the
  // line. The other error was delivered by co_await, so clearing `awaited` adds nothing.
  ignored = {};
  awaited = {};
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "task: ended by an error: boom\n");
}

TEST_F(TaskTest, TaskStartedDuringAResumePhaseRunsItsFirstStepAndWaitsForTheNextPhase) {
  tasks.Forget([](TaskScheduler& tasks, Log& log) -> Task<> {
    co_await WaitNextFrame();
    tasks.Forget([](Log& log) -> Task<> {
      log.push_back("B first");
      co_await WaitNextFrame();
      log.push_back("B second");
      co_await WaitEndOfFrame();
      log.push_back("B end of frame");
    }(log));
    log.push_back("A goes on");
  }(tasks, log));
  // Forget runs B's first step before returning to A. B's wait was begun during main1, so that
  // phase does not resume it even though it joined while the phase was running.
  Frames(2);
  EXPECT_EQ(log, (Log{"main1", "B first", "A goes on", "end1", "main2", "B second", "end2",
                      "B end of frame"}));
}

TEST(TaskScheduler, DestroyingItDestroysSuspendedTasksWithoutResumingThem) {
  Time time;
  Log log;
  bool parentDestroyed = false;
  bool childDestroyed = false;
  // Declared outside the block so its status can be read after the scheduler is gone.
  TaskHandle<> handle;
  {
    TaskScheduler tasks(time);
    handle = tasks.Start([](bool& parentDestroyed, bool& childDestroyed, Log& log) -> Task<> {
      Guard guard{&parentDestroyed};
      // The empty token can never cancel, so destroying the scheduler is what ends both
      // coroutines: their locals are destroyed, but no line after an await runs.
      co_await GuardedWait({}, childDestroyed, log);
      log.push_back("parent after");
    }(parentDestroyed, childDestroyed, log));
    time.Advance(0.25);
    tasks.Resume(time);
    EXPECT_EQ(tasks.RunningCount(), 1u);
  }
  EXPECT_TRUE(parentDestroyed);
  EXPECT_TRUE(childDestroyed);
  EXPECT_EQ(log, (Log{"started"}));
  EXPECT_EQ(handle.status(), TaskStatus::Canceled);
}

TEST(TaskScheduler, EmptyTasksAndHandlesAreHarmless) {
  TaskScheduler tasks;
  // An empty task has nothing to run, so its handle is Canceled from the start and nothing joins
  // the running count.
  TaskHandle<int> handle = tasks.Start(Task<int>());
  EXPECT_EQ(handle.status(), TaskStatus::Canceled);
  tasks.Forget(Task<>());
  tasks.ResumeEndOfFrame();
  EXPECT_EQ(tasks.RunningCount(), 0u);
}

}  // namespace
}  // namespace engine
