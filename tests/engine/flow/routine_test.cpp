/*
 * Drives coroutine routines through an Engine one frame at a time and checks when each step runs.
 * StartRoutine runs the first step inside the call; after that RunFrame resumes a routine once its
 * wait is over, and the returned handle tells whether it still runs. The routines write to a log,
 * counter or frame slot passed by reference, which has to outlive them. Stopping, deactivation,
 * destruction and errors are checked as ways to end a routine early.
 */
#include "engine/flow/routine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/flow/task.h"

namespace engine {
namespace {

class Host : public Component {};

class RoutineTest : public ::testing::Test {
 protected:
  void Frame(double dt = 1.0 / 60) { engine.RunFrame(dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }

  Engine engine;
  // Order matters here: members are initialized as declared, so the engine exists before the
  // object it creates, and the object before its component.
  GameObject* object = engine.CreateObject("host");
  Host* host = object->AddComponent<Host>();
  std::vector<std::string> log;
};

Routine Steps(std::vector<std::string>& log) {
  log.push_back("step1");
  co_await NextFrame{};
  log.push_back("step2");
  co_await NextFrame{};
  log.push_back("step3");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
  RoutineHandle h = host->StartRoutine(Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"step1"}));
  EXPECT_TRUE(h.IsRunning());
  Frame();
  EXPECT_EQ(log.size(), 2u);
  Frame();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(h.IsRunning());
  h.Stop();  // stopping a finished routine does nothing
}

Routine StopsItself(RoutineHandle& self, std::vector<std::string>& log) {
  // This first wait lets StartRoutine return and `h` be assigned; without it, Stop would act on
  // the still empty handle.
  co_await NextFrame{};
  self.Stop();
  log.push_back("after stop");  // the step runs to its next suspension
  co_await NextFrame{};
  log.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppedFromInsideFinishesItsStepAndIsNeverResumed) {
  RoutineHandle h;
  h = host->StartRoutine(StopsItself(h, log));
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
  EXPECT_FALSE(h.IsRunning());
}

Routine Waits(std::vector<std::string>& log, float seconds) {
  co_await WaitSeconds{seconds};
  log.push_back("scaled");
}
Routine WaitsReal(std::vector<std::string>& log, float seconds) {
  co_await WaitRealSeconds{seconds};
  log.push_back("real");
}

TEST_F(RoutineTest, ScaledWaitsStopWithTheClockAndRealOnesDoNot) {
  engine.time().timeScale = 0;
  host->StartRoutine(Waits(log, 0.5f));
  host->StartRoutine(WaitsReal(log, 0.5f));
  // 0.5 s is 30 frames of 1/60 s, so 40 frames end the real wait while the scaled clock stands
  // still; the 31 run afterwards leave one to spare.
  Frames(40);
  EXPECT_EQ(log, (std::vector<std::string>{"real"}));
  engine.time().timeScale = 1;
  Frames(31);
  EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, SecondsWaitResumesAtTheFirstFrameAtOrPastItsEnd) {
  host->StartRoutine(Waits(log, 0.1f));
  Frame(0.05);
  EXPECT_TRUE(log.empty());
  Frame(0.05);
  EXPECT_EQ(log.size(), 1u);
}

Routine MarksFrame(const Time& time, float seconds, bool real, std::uint64_t& at) {
  if (real) {
    co_await WaitRealSeconds{seconds};
  } else {
    co_await WaitSeconds{seconds};
  }
  at = time.frameCount;
}
Task<> MarksFrameAsync(const Time& time, float seconds, bool real, std::uint64_t& at) {
  // Both calls must agree on a type for the conditional operator, so one co_await serves either
  // clock.
  co_await (real ? DelayReal(seconds) : Delay(seconds));
  at = time.frameCount;
}

// At the fixed 1/60 s step of scripted runs, a wait of n sixtieths ends after exactly n frames
// on either clock, from routines and tasks alike, wherever in the run it starts.
TEST_F(RoutineTest, TimedWaitsEndAfterTheirWholeFramesOnEitherClock) {
  const Time& time = engine.time();
  // Skips add to the frames already run, so later waits begin at larger clock values, where
  // rounding in the summed time could shift an end by a frame.
  for (int skip : {0, 7, 100, 1000}) {
    Frames(skip);
    for (float seconds : {0.1f, 0.25f, 0.3f, 0.5f, 1.0f, 1.5f}) {
      // Rounding rather than truncating keeps a product just below a whole number from losing a
      // frame: 0.3 s gives 18.
      const auto frames = static_cast<std::uint64_t>(std::lround(seconds * 60));
      std::uint64_t at[4] = {};
      const std::uint64_t start = time.frameCount;
      host->StartRoutine(MarksFrame(time, seconds, false, at[0]));
      host->StartRoutine(MarksFrame(time, seconds, true, at[1]));
      engine.tasks().Forget(MarksFrameAsync(time, seconds, false, at[2]));
      engine.tasks().Forget(MarksFrameAsync(time, seconds, true, at[3]));
      // The spare frame lets a wait that ends one late record its real frame instead of leaving 0.
      Frames(static_cast<int>(frames) + 1);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at[i], start + frames)
            << "wait " << i << " of " << seconds << " s from frame " << start;
      }
    }
  }
}

TEST_F(RoutineTest, ZeroWaitStillWaitsForTheNextFrame) {
  host->StartRoutine(Waits(log, 0));
  EXPECT_TRUE(log.empty());
  Frame();
  EXPECT_EQ(log.size(), 1u);
}

Routine Predicate(std::vector<std::string>& log, bool& flag) {
  co_await WaitUntil{[&] { return flag; }};
  log.push_back("until");
}

TEST_F(RoutineTest, PredicateWait) {
  bool flag = false;
  host->StartRoutine(Predicate(log, flag));
  Frames(3);
  EXPECT_TRUE(log.empty());
  flag = true;
  Frame();
  EXPECT_EQ(log.size(), 1u);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame{};
  log.push_back("child end");
}
Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent start");
  co_await Child(log);
  log.push_back("parent end");
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndTheParentContinuesWhenItEnds) {
  host->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  // One frame holds both ends: the parent goes on in the same frame its child finishes.
  Frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

Routine EndOfFrameWait(std::vector<std::string>& log) {
  co_await EndOfFrame{};
  log.push_back("end of frame");
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
  host->StartRoutine(EndOfFrameWait(log));
  Frame();
  EXPECT_EQ(log.size(), 1u);
}

Routine Forever(int& count) {
  while (true) {
    ++count;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivatedOrDestroyed) {
  int count = 0;
  RoutineHandle h = host->StartRoutine(Forever(count));
  object->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  Frames(2);
  EXPECT_EQ(count, 1);

  object->SetActive(true);
  // Reactivating does not revive the first routine. This new one takes count from 1 to 2 in its
  // first step, and the frame after Destroy makes it 3.
  h = host->StartRoutine(Forever(count));
  engine.Destroy(object);
  Frames(3);
  EXPECT_EQ(count, 3);  // the frame with the destroy still resumed it once
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
  int count = 0;
  object->SetActive(false);
  // Forever counts in its first step, so 0 shows that calling the coroutine runs none of its body.
  RoutineHandle h = host->StartRoutine(Forever(count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(h.IsRunning());
}

Routine Throws() {
  // Waiting first puts the throw inside RunFrame rather than inside StartRoutine.
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineWithoutReachingTheCaller) {
  RoutineHandle h = host->StartRoutine(Throws());
  EXPECT_NO_THROW(Frame());
  EXPECT_FALSE(h.IsRunning());
}

Routine DeactivatesOwnObject(GameObject* object, std::vector<std::string>& log) {
  co_await NextFrame{};
  // Deactivation ends the routine, but only at its next co_await, as the body is still executing
  // when SetActive returns.
  object->SetActive(false);
  log.push_back("still in step");
  co_await NextFrame{};
  log.push_back("never");
}

TEST_F(RoutineTest, DeactivatingItsOwnObjectFromInsideFinishesTheStep) {
  host->StartRoutine(DeactivatesOwnObject(object, log));
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"still in step"}));
}

}  // namespace
}  // namespace engine
