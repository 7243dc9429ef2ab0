#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace engine {
namespace {

// At one frame a second a pacer that started its clock when made would hold the first frame
// for a whole second.
TEST(FramePacer, FirstFrameDoesNotWait) {
  FramePacer pacer;
  const auto before = FramePacer::Clock::now();
  EXPECT_EQ(pacer.Wait(1), 0.0);
  EXPECT_LT(FramePacer::Clock::now() - before, std::chrono::milliseconds(500));
}

// A clock the test moves: sleeping jumps it to the deadline plus an oversleep.
struct TestClock {
  using duration = std::chrono::microseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<TestClock>;
  static constexpr bool is_steady = true;
  static inline time_point current{};
  static inline duration oversleep{0};
  static time_point now() { return current; }
  static void SleepUntil(time_point until) { current = until + oversleep; }
};

class FramePacerClock : public testing::Test {
 protected:
  void SetUp() override {
    TestClock::current = TestClock::time_point{std::chrono::seconds(100)};
    TestClock::oversleep = std::chrono::microseconds(0);
  }
  BasicFramePacer<TestClock> pacer_{&TestClock::SleepUntil};
};

// Waking 0.2 ms late every frame used to add up to 59.3 frames a second; the deadlines now
// advance by the period, so 600 frames take ten seconds, oversleep and all.
TEST_F(FramePacerClock, OversleepingDoesNotLowerTheRate) {
  TestClock::oversleep = std::chrono::microseconds(200);
  const auto start = TestClock::now();
  pacer_.Wait(60);
  for (int i = 0; i < 600; ++i)
    pacer_.Wait(60);
  const double seconds = std::chrono::duration<double>(TestClock::now() - start).count();
  EXPECT_NEAR(seconds, 10.0, 0.001);
}

// A frame that took half a second is not followed by a burst of frames that do not wait.
TEST_F(FramePacerClock, ALongStallStartsAfresh) {
  pacer_.Wait(60);
  pacer_.Wait(60);
  TestClock::current += std::chrono::milliseconds(500);
  EXPECT_NEAR(pacer_.Wait(60), 0.5, 0.02);
  const auto before = TestClock::now();
  EXPECT_NEAR(pacer_.Wait(60), 1.0 / 60, 1e-4);
  EXPECT_EQ(TestClock::now() - before, std::chrono::microseconds(16667));
}

// A slow frame within the stall limit is made up by a shorter wait after it.
TEST_F(FramePacerClock, ASlowFrameIsMadeUp) {
  pacer_.Wait(60);
  pacer_.Wait(60);
  TestClock::current += std::chrono::milliseconds(25);
  const double late = pacer_.Wait(60);
  const double next = pacer_.Wait(60);
  EXPECT_NEAR(late, 0.025, 1e-4);
  EXPECT_NEAR(late + next, 2.0 / 60, 1e-4);
}

}  // namespace
}  // namespace engine
