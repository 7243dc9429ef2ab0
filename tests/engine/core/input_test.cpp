#include "engine/core/input.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// What went down or up, the keys and the text last one frame; the held pointer and its place
// last until they change.
TEST(Input, EdgesLastOneFrameWhatIsHeldStays) {
  Input input;
  input.BeginFrame();
  input.PointerDown({10, 20});
  input.SecondaryDown();
  input.Key("escape");
  input.Text("\xea\xb0\x80");
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_TRUE(input.secondaryDown());
  EXPECT_TRUE(input.backPressed());
  EXPECT_TRUE(input.KeyPressed("escape"));
  EXPECT_FALSE(input.KeyPressed("Escape"));  // names are lower case
  EXPECT_EQ(input.text(), "\xea\xb0\x80");

  input.BeginFrame();
  EXPECT_FALSE(input.pointerDown());
  EXPECT_FALSE(input.secondaryDown());
  EXPECT_FALSE(input.backPressed());
  EXPECT_TRUE(input.keysPressed().empty());
  EXPECT_EQ(input.text(), "");
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), (Vec2{10, 20}));

  input.PointerMove({30, 40});
  input.PointerUp({35, 45});
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), (Vec2{35, 45}));
}

}  // namespace
}  // namespace engine
