#include "game/pet/wash_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/ui/image.h"
#include "game/pet/pet.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

// A play area offset from the canvas origin, holding a bare pet and an inactive washing tool;
// the tool's reports are recorded.
class WashTest : public testing::GameTest {
 protected:
  WashTest() {
    engine.Provide(input);
    area = engine.CreateObject("area");
    area->localPosition = {300, 50, 0};
    pet = engine.CreateObject("pet", area);
    pet->AddComponent<Pet>();
    pet->localPosition = {100, 0, 0};
    wash = engine.CreateObject("wash", area);
    wash->SetActive(false);
    tool = wash->AddComponent<WashObject>();
    bar = engine.CreateObject("img_bar", wash)->AddComponent<engine::Image>();
    WashObject::OnWashing.Add([this](bool right) { washes.push_back(right); }, this);
    WashObject::OnWashingComplete.Add([this] { ++completions; }, this);
  }
  ~WashTest() override {
    WashObject::OnWashing.RemoveAll(this);
    WashObject::OnWashingComplete.RemoveAll(this);
  }

  // Frames until the tool reports completion (or `limit` frames), in frames.
  int FramesUntilComplete(int limit) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (completions > 0) return i;
    }
    return -1;
  }

  std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
  engine::GameObject* area = nullptr;
  engine::GameObject* pet = nullptr;
  engine::GameObject* wash = nullptr;
  WashObject* tool = nullptr;
  engine::Image* bar = nullptr;
  std::vector<bool> washes;
  int completions = 0;
};

TEST_F(WashTest, ContactRangeIsExclusiveAndTheDirectionFollowsTheWorkingPoint) {
  struct Case {
    float toolX;  // the working point is 15 left of it; the pet stands at 100
    bool contact;
    bool petFleesRight;
  };
  const Case cases[] = {
      {100 + 15 - 59.9f, true, true},   // 59.9 left of the pet
      {100 + 15 - 60, false, false},    // exactly 60 left: out of reach
      {100 + 15, true, false},          // right on the pet: it flees left
      {100 + 15 + 59.9f, true, false},  // 59.9 right of it
      {100 + 15 + 60, false, false},    // exactly 60 right
  };
  // A paused clock keeps the tool where it is put.
  engine.time().timeScale = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toolX);
    wash->SetActive(true);
    wash->localPosition.x = c.toolX;
    washes.clear();
    Frame();
    if (c.contact) {
      ASSERT_EQ(washes.size(), 1u);
      EXPECT_EQ(washes[0], c.petFleesRight);
    } else {
      EXPECT_TRUE(washes.empty());
    }
    wash->SetActive(false);
  }
}

TEST_F(WashTest, PausedClockFreezesTheToolButNotTheFourRealSeconds) {
  engine.time().timeScale = 0;
  wash->SetActive(true);
  EXPECT_EQ(wash->localPosition, (engine::Vec3{0, 600, 0}));
  const int frames = FramesUntilComplete(600);
  // Four real seconds at 60 frames a second, counted from the activation frame's clock.
  EXPECT_NEAR(frames, 240, 1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(wash->activeSelf());
  EXPECT_FALSE(tool->isEnable);
  EXPECT_EQ(wash->localPosition, (engine::Vec3{0, 600, 0}));
  EXPECT_GT(bar->fillAmount, 0.0f);
  EXPECT_LT(bar->fillAmount, 0.01f);
  Frames(60);
  EXPECT_EQ(completions, 1);
}

TEST_F(WashTest, HoversAbovePetFollowingTheLastTouchEvenIntoTheNextWashing) {
  wash->SetActive(true);
  // No touch yet: from (0, 600) towards (0, pet y + 200) by a twelfth of the distance a frame.
  Frame();
  EXPECT_NEAR(wash->localPosition.y, 600 + (200 - 600) * (5.0f / 60), 0.01f);
  EXPECT_FLOAT_EQ(wash->localPosition.x, 0);
  EXPECT_NEAR(bar->fillAmount, 1 - 0.25f / 60, 1e-3f);

  // A finger held at canvas x 560 is x 260 in the offset area; its height does not matter.
  input->PointerDown({560, 900});
  Seconds(1.5);
  EXPECT_NEAR(wash->localPosition.x, 260, 1);
  EXPECT_NEAR(wash->localPosition.y, 200, 1);
  EXPECT_EQ(tool->lastClickPosition, (engine::Vec3{260, 850, 0}));
  input->PointerUp({560, 900});
  ASSERT_GT(FramesUntilComplete(300), 0);

  // The next washing drops in from the top again and heads for the old finger's x untouched.
  completions = 0;
  wash->SetActive(true);
  EXPECT_EQ(wash->localPosition, (engine::Vec3{0, 600, 0}));
  Seconds(2);
  EXPECT_NEAR(wash->localPosition.x, 260, 1);
  EXPECT_EQ(completions, 0);
}

TEST_F(WashTest, WithoutAPetTheToolNeitherMovesNorEnds) {
  pet->SetActive(false);
  wash->SetActive(true);
  FramesUntilComplete(360);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(washes.empty());
  EXPECT_TRUE(wash->activeSelf());
  EXPECT_EQ(wash->localPosition, (engine::Vec3{0, 600, 0}));
}

}  // namespace
}  // namespace game
