// The development sandbox, drawn headless: a few pixels at known places show that the widgets
// are laid out, tinted, faded, filled and clipped as the scene data says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/backend/sdl/offscreen_target.h"
#include "tests/game/scene_fixture.h"

namespace game {
namespace {

class SandboxTest : public testing::SceneTest {
 protected:
  SandboxTest() {
    InstallServices();
    engine.SetBuildList({"SceneSandbox"});
  }
};

TEST_F(SandboxTest, HeadlessFrameShowsTheWidgetsWhereTheSceneSaysAndTapsReachThem) {
  ASSERT_TRUE(engine.LoadSceneNow("SceneSandbox"));
  Frames(3);
  auto target = engine::OffscreenTarget::Create(std::string(BK_SOURCE_ASSETS) + "/Art");
  ASSERT_TRUE(target);
  target->Draw(ui->drawList());

  struct Probe {
    const char* what;
    int x, y;  // pixels, y down
    int r, g, b;
  };
  const Probe probes[] = {
      {"background", 20, 20, 51, 77, 102},
      {"red swatch", 100, 188, 255, 0, 0},
      {"white at half alpha over the background", 240, 188, 153, 166, 178},
      {"toggle that is on shows its mint check", 120, 348, 159, 226, 191},
      {"toggle that is off shows cream", 200, 348, 255, 244, 224},
      {"gauge fill at 60 %", 450, 348, 255, 226, 122},
      {"gauge beyond its fill", 580, 348, 102, 89, 140},
      {"first block of the scroll strip", 70, 528, 255, 181, 196},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const auto px = target->ReadPixel(p.x, p.y);
    ASSERT_TRUE(px);
    EXPECT_NEAR(px->r, p.r, 4);
    EXPECT_NEAR(px->g, p.g, 4);
    EXPECT_NEAR(px->b, p.b, 4);
  }

  // The toggles are live: tapping the second one moves the check.
  const engine::Vec2 second = engine::CanvasCenterOf(*engine.Find("SceneSandbox/toggles/toggle_b"));
  input->PointerDown(second);
  Frame();
  input->BeginFrame();
  input->PointerUp(second);
  Frame();
  EXPECT_TRUE(engine.Find("SceneSandbox/toggles/toggle_b/check")->activeSelf());
  EXPECT_FALSE(engine.Find("SceneSandbox/toggles/toggle_a/check")->activeSelf());
}

}  // namespace
}  // namespace game
