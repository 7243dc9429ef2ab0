// The room's unlock schedule over the shipped scene: which button shows when, the reveal's
// growth and effect, and the cheat that shows everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/effect_tweener.h"
#include "engine/ui/image_effect.h"
#include "game/pet/popup_custom.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

using testing::RoomTest;

const std::vector<std::string> kButtons = {"btn_custom", "btn_food", "btn_washing", "btn_ball",
                                           "btn_cycling"};

class UnlockTest : public RoomTest {
 protected:
  std::vector<std::string> Visible() const {
    std::vector<std::string> shown;
    for (const auto& name : kButtons) {
      if (Shown("ui_buttons/" + name)) shown.push_back(name);
    }
    return shown;
  }
  // Frames until `button` shows, in seconds; -1 if not within `limit`.
  double SecondsUntilShown(const std::string& button, double limit = 5) {
    for (int i = 1; i <= limit * 60; ++i) {
      Step();
      if (Shown("ui_buttons/" + button)) return i / 60.0;
    }
    return -1;
  }
};

TEST_F(UnlockTest, CustomShowsAfterOnePointThreeSecondsWithItsSound) {
  Start();
  EXPECT_TRUE(Visible().empty());
  EXPECT_NEAR(SecondsUntilShown("btn_custom"), 1.3, 1.5 / 60);
  EXPECT_TRUE(SoundPlaying("sound_grow"));
  EXPECT_EQ(Count("timerelease-custom"), 1);
  EXPECT_EQ(Visible(), std::vector<std::string>{"btn_custom"});
}

TEST_F(UnlockTest, EachStepOfTheScheduleRevealsItsButtonAfterItsDelay) {
  Start();
  StepSeconds(1.5);
  struct Row {
    int stepBefore;
    const char* button;
    double delay;
    const char* event;
  };
  // A step is raised here by closing the customisation popup, one of the ways the room counts.
  const Row rows[] = {{0, "btn_food", 0.5, "timerelease-food"},
                      {2, "btn_washing", 2, "timerelease-washing"},
                      {4, "btn_ball", 0.5, "timerelease-ball"},
                      {6, "btn_cycling", 2, "timerelease-cycling"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    scene->step = row.stepBefore;
    PopupCustom::OnClose.Raise();
    EXPECT_NEAR(SecondsUntilShown(row.button), row.delay, 1.5 / 60);
    EXPECT_EQ(Count(row.event), 1);
  }
  // Steps without a row reveal nothing; 8 is past the last one.
  for (int step : {2, 4, 6, 8}) {
    SCOPED_TRACE(step);
    for (const auto& name : kButtons)
      ButtonAt(name).gameObject().SetActive(false);
    scene->step = step - 1;
    PopupCustom::OnClose.Raise();
    StepSeconds(2.5);
    EXPECT_TRUE(Visible().empty());
  }
}

TEST_F(UnlockTest, CountedActivitiesRevealFoodThenWashing) {
  Start();
  StepSeconds(1.5);
  PopupCustom::OnClose.Raise();  // step 1
  StepSeconds(0.3);
  PopupCustom::OnClose.Raise();  // step 2
  EXPECT_NEAR(SecondsUntilShown("btn_food"), 0.2, 1.5 / 60);
  Click("btn_food");  // step 3
  EXPECT_EQ(scene->step, 3);
  EXPECT_NEAR(SecondsUntilShown("btn_washing"), 2, 1.5 / 60);
}

TEST_F(UnlockTest, TheKeyOneShowsEverythingAndEndsTheSchedule) {
  Start();
  scene->step = 2;
  PressKey("1");
  EXPECT_EQ(Visible(), kButtons);
  EXPECT_EQ(scene->step, 9);
  // A later counted activity reveals nothing and logs no reveal.
  PopupCustom::OnClose.Raise();
  StepSeconds(2.5);
  EXPECT_EQ(Count("timerelease-food"), 0);
  EXPECT_EQ(Count("timerelease-washing"), 0);
}

TEST_F(UnlockTest, RevealGrowsBackToOneAndSwitchesTheEffectOffWhenItsSweepEnds) {
  Start();
  ASSERT_GT(SecondsUntilShown("btn_custom"), 0);
  engine::GameObject* image = Find("ui_buttons/btn_custom/image");
  auto* effect = image->GetComponent<engine::ImageEffect>();
  auto* tweener = image->GetComponent<engine::EffectTweener>();
  // Drawn last among the buttons.
  EXPECT_EQ(Find("ui_buttons/btn_custom")->siblingIndex(), 4);
  Step();
  EXPECT_NEAR(image->localScale.x, 4, 0.5);
  EXPECT_TRUE(effect->enabled());
  StepSeconds(1.05);
  EXPECT_FLOAT_EQ(image->localScale.x, 1);
  EXPECT_FLOAT_EQ(image->localScale.z, 1);
  for (int i = 0; i < 600 && tweener->enabled(); ++i)
    Step();
  EXPECT_FALSE(tweener->enabled());
  EXPECT_FALSE(effect->enabled());
}

}  // namespace
}  // namespace game
