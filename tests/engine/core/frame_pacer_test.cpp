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

}  // namespace
}  // namespace engine
