#include "engine/core/time.h"

#include <gtest/gtest.h>

namespace engine {

namespace {

// A long stall is clamped, the scale applies to game time only, and real time counts it all.
TEST(Time, AdvanceClampsStallsScalesGameTimeAndKeepsRealTimeWhole) {
  struct Case {
    const char* name;
    double real;
    float scale;
    float delta;     // deltaTime afterwards
    float unscaled;  // unscaledDeltaTime afterwards
  };
  const Case cases[] = {
      {"a frame", 1.0 / 60, 1, 1.0f / 60, 1.0f / 60},
      {"a stall", 5, 1, Time::kMaxDeltaTime, Time::kMaxDeltaTime},
      {"slow motion", 0.1, 0.5f, 0.05f, 0.1f},
      {"paused", 0.1, 0, 0, 0.1f},
      {"negative scale pauses", 0.1, -2, 0, 0.1f},
      {"time going back", -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time time;
    time.timeScale = c.scale;
    time.Advance(c.real);
    EXPECT_FLOAT_EQ(time.deltaTime, c.delta);
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime, c.unscaled);
    EXPECT_DOUBLE_EQ(time.time, c.delta);
    EXPECT_DOUBLE_EQ(time.realTime, c.real < 0 ? 0 : c.real);
    EXPECT_EQ(time.frameCount, 1u);
  }
}

}  // namespace
}  // namespace engine
