// The game room's controller over the shipped scene: one activity at a time, the gauges, the
// back key, bringing the pet into view for the ball game, and the ending's fall.
#include "game/scenes/scene_game.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/app/game_data_manager.h"
#include "game/pet/auto_scroller.h"
#include "game/pet/ball_game.h"
#include "game/pet/popup_custom.h"
#include "game/pet/wash_object.h"
#include "game/ui/ui_bar.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

using testing::RoomTest;

// Each test loads the room with Start(), then drives it through button clicks and through events
// raised by hand in place of the popup, tool or ball game that would send them. Results are read
// from the scene's own fields, the bars and the pet's state.
class SceneGameTest : public RoomTest {
 protected:
  // A bar's Value() holds the new amount at once, while value_tmp gets there about a second later,
  // so a test reading value_tmp after a change has to let frames pass first.
  UIBar& Hunger() const { return *Find("ui_state/bar_hunger")->GetComponent<UIBar>(); }
  UIBar& Clean() const { return *Find("ui_state/bar_clean")->GetComponent<UIBar>(); }
};

TEST_F(SceneGameTest, StartsFromThirtyWithTheNameAndAPlainPet) {
  // Set before Start() because loading the room reads the name and resets the look. The non-zero
  // head and etc make the zero sum below prove that reset.
  GameDataManager::GetInstance().SetPetName("Pip");
  GameDataManager::GetInstance().customData.SetHead(5);
  GameDataManager::GetInstance().customData.SetEtc(2);
  Start();
  EXPECT_EQ(SceneGame::GetInstance(), scene);
  EXPECT_FLOAT_EQ(Hunger().value_tmp, 30);
  EXPECT_FLOAT_EQ(Clean().value_tmp, 30);
  EXPECT_EQ(Find("ui_state/tf_name")->GetComponent<engine::Label>()->text(), "Pip");
  const CustomData& look = GameDataManager::GetInstance().customData;
  EXPECT_EQ(look.Head() + look.Eye() + look.Body() + look.Etc(), 0);
  EXPECT_EQ(scene->state_game, GameState::NONE);
  EXPECT_TRUE(SoundPlaying("Bramblekin_ost"));
}

TEST_F(SceneGameTest, OnlyOneActivityAtATime) {
  Start();
  Click("btn_custom");
  EXPECT_EQ(scene->state_game, GameState::CUSTOM);
  EXPECT_EQ(Count("game-custom"), 1);
  // Food while customising: nothing, not even a step.
  Click("btn_food");
  Click("btn_washing");
  Click("btn_ball");
  Click("btn_cycling");
  EXPECT_EQ(scene->state_game, GameState::CUSTOM);
  EXPECT_EQ(scene->step, 0);
  EXPECT_EQ(Count("game-food"), 0);

  // Customising counts its step here, on closing, whereas food counts on the click: step goes 0, 1
  // on close, then 2 on the food button.
  PopupCustom::OnClose.Raise();
  EXPECT_EQ(scene->state_game, GameState::NONE);
  EXPECT_EQ(ThePet().State(), PetState::HAPPY);
  EXPECT_EQ(scene->step, 1);

  Click("btn_food");
  EXPECT_EQ(scene->state_game, GameState::FOOD);
  EXPECT_EQ(ThePet().State(), PetState::FOOD);
  EXPECT_EQ(scene->step, 2);
  // A second press of the same button is refused like any other while the room is busy, so neither
  // the step nor the event is counted twice.
  Click("btn_food");
  EXPECT_EQ(scene->step, 2);
  EXPECT_EQ(Count("game-food"), 1);
  // Only the end of eating frees the room; other finished motions do not.
  ThePet().OnMotionFinish.Raise(PetState::STAY);
  EXPECT_EQ(scene->state_game, GameState::FOOD);
  ThePet().OnMotionFinish.Raise(PetState::FOOD);
  EXPECT_EQ(scene->state_game, GameState::NONE);
}

TEST_F(SceneGameTest, EatingTheRealClipFreesTheRoomAndFeeds) {
  Start();
  Click("btn_food");
  // The limit of 600 frames is ten seconds, so a clip that never ends fails the next check instead
  // of hanging the run.
  for (int i = 0; i < 600 && scene->state_game == GameState::FOOD; ++i)
    Step();
  EXPECT_EQ(scene->state_game, GameState::NONE);
  EXPECT_FLOAT_EQ(scene->hunger, 60);
  EXPECT_FLOAT_EQ(Hunger().Value(), 60);
  StepSeconds(1.1);
  EXPECT_NEAR(Hunger().value_tmp, 60, 1e-3);
}

TEST_F(SceneGameTest, GaugesStayBetweenZeroAndHundred) {
  Start();
  {
    SCOPED_TRACE("feeding at 80");
    // One meal adds 30, so 80 would become 110 and is held at 100.
    scene->hunger = 80;
    Click("btn_food");
    ThePet().OnMotionFinish.Raise(PetState::FOOD);
    EXPECT_FLOAT_EQ(scene->hunger, 100);
    EXPECT_FLOAT_EQ(Hunger().Value(), 100);
  }
  {
    SCOPED_TRACE("scrubbing from 30");
    scene->clean = 30;
    // 120 raises at 60 frames a second lift clean from 30 to 90, half a unit each. The 60 raises
    // below would reach 120 and stop at 100, and their false direction cleans just as well.
    for (int i = 0; i < 120; ++i) {
      WashObject::OnWashing.Raise(true);
      Step();
    }
    EXPECT_NEAR(scene->clean, 90, 0.01);
    EXPECT_EQ(ThePet().State(), PetState::WASHING);
    for (int i = 0; i < 60; ++i) {
      WashObject::OnWashing.Raise(false);
      Step();
    }
    EXPECT_FLOAT_EQ(scene->clean, 100);
    EXPECT_FLOAT_EQ(Clean().Value(), 100);
  }
  struct Tosses {
    int count;
    float left;
  };
  for (const Tosses t : {Tosses{10, 10}, Tosses{16, 0}}) {
    SCOPED_TRACE(t.count);
    scene->hunger = scene->clean = 30;
    // Each toss takes 2 from both gauges: ten leave 30 - 20 = 10, while sixteen would give -2 and
    // stop at 0.
    for (int i = 0; i < t.count; ++i)
      scene->GameUp();
    EXPECT_FLOAT_EQ(scene->hunger, t.left);
    EXPECT_FLOAT_EQ(scene->clean, t.left);
    EXPECT_FLOAT_EQ(Hunger().Value(), t.left);
    EXPECT_FLOAT_EQ(Clean().Value(), t.left);
  }
}

TEST_F(SceneGameTest, WashingLocksScrollingUntilTheToolIsDone) {
  Start();
  Click("btn_washing");
  EXPECT_EQ(scene->state_game, GameState::WASHING);
  EXPECT_TRUE(Shown("scrollview/area/wash"));
  EXPECT_FALSE(scene->scrollRect->enabled());
  EXPECT_TRUE(SoundPlaying("washing"));
  // The tool ends by itself after four seconds; the extra 0.2 leaves room for the closing frames.
  StepSeconds(4.2);
  EXPECT_FALSE(Shown("scrollview/area/wash"));
  EXPECT_EQ(scene->state_game, GameState::NONE);
  EXPECT_TRUE(scene->scrollRect->enabled());
  EXPECT_FALSE(SoundPlaying("washing"));
  EXPECT_EQ(scene->step, 1);
  EXPECT_EQ(Count("game-washing"), 1);
}

TEST_F(SceneGameTest, BallGameBringsThePetIntoViewUpToTheRoomsRightEnd) {
  Start();
  auto* view = Find("scrollview")->GetComponent<engine::RectTransform>();
  auto* area = Find("scrollview/area")->GetComponent<engine::RectTransform>();
  const float viewRight = view->WorldRect().x + view->WorldRect().w;
  struct Case {
    float pet;
    float areaX;
  };
  // The pet goes 150 left of the view's centre, unless that would show past the room's right
  // end (a 1600-wide room in a 640-wide view stops at -480).
  for (const Case c : {Case{100, -250}, Case{-300, 150}, Case{400, -480}}) {
    SCOPED_TRACE(c.pet);
    // Every case starts from a centred room, so the area's final x depends on the pet's place
    // alone.
    area->anchoredPosition.x = 0;
    Find("scrollview/area/pet")->localPosition.x = c.pet;
    Click("btn_ball");
    StepSeconds(0.25);
    // With the pet at 100 the area goes to -150 - 100 = -250. At 400 it would need -550, which
    // stops at -(1600 - 640) / 2 = -480.
    EXPECT_NEAR(area->anchoredPosition.x, c.areaX, 1e-3);
    EXPECT_GE(area->WorldRect().x + area->WorldRect().w, viewRight - 1e-3);
    // Frees the room for the next case, whose click would otherwise be refused.
    BallGame::OnFinish.Raise();
  }
}

TEST_F(SceneGameTest, BallGameLocksScrollingUntilItEnds) {
  Start();
  Click("btn_ball");
  EXPECT_EQ(scene->state_game, GameState::BALL);
  EXPECT_FALSE(scene->scrollRect->enabled());
  // Locking the scroll view alone does not stop following. The pet now stands 150 from the centre,
  // outside the dead zone of 80, so following would drag the area away again.
  EXPECT_FALSE(scene->autoScroller->enabled());
  EXPECT_TRUE(Shown("popup/pop_ball"));
  EXPECT_EQ(scene->step, 1);

  BallGame::OnFinish.Raise();
  EXPECT_EQ(scene->state_game, GameState::NONE);
  EXPECT_TRUE(scene->scrollRect->enabled());
  EXPECT_TRUE(scene->autoScroller->enabled());
  EXPECT_EQ(ThePet().State(), PetState::HAPPY);
}

TEST_F(SceneGameTest, BackKeyOpensTheExitDialogOnlyBeforeTheEnding) {
  Start();
  PressKey("escape");
  EXPECT_TRUE(PopupShown("PopupExit"));
  // Hidden by hand so that the last check sees only what the second key press does.
  engine.Find("[PopupManager]/PopupExit")->SetActive(false);

  Click("btn_cycling");
  // Back is switched off by the click itself, well before the fall begins.
  EXPECT_FALSE(scene->isEnableBack);
  PressKey("escape");
  EXPECT_FALSE(PopupShown("PopupExit"));
}

TEST_F(SceneGameTest, CyclingDropsThePetOutOfViewThenOpensTheEnding) {
  Start();
  Click("btn_cycling");
  EXPECT_EQ(scene->state_game, GameState::CYCLE);
  EXPECT_EQ(Count("game-cicle"), 2);  // the plain event and the one-time one
  // Nothing changes until the pet's washing motion is over.
  EXPECT_TRUE(Shown("ui_buttons"));
  int frames = 0;
  while (!Shown("ui_cycling") && frames < 600) {
    Step();
    ++frames;
  }
  ASSERT_TRUE(Shown("ui_cycling"));
  EXPECT_EQ(ThePet().State(), PetState::STAY);
  EXPECT_TRUE(Shown("scrollview/area/bg_black"));
  for (const char* hidden : {"scrollview/area/map", "scrollview/area/door", "scrollview/area/can",
                             "ui_state", "ui_buttons"})
    EXPECT_FALSE(Shown(hidden)) << hidden;
  EXPECT_EQ(SoundManager::GetInstance().CurrentBgm(), nullptr);

  const engine::Vec3 start = Find("scrollview/area/pet")->localPosition;
  // Falling 910 units from rest takes sqrt(2 * 910 / 2025), about 0.95 seconds or 57 frames. The
  // loop's limit of 300 ends the test if the pet is never hidden.
  int fall = 0;
  while (Shown("scrollview/area/pet") && fall < 300) {
    const engine::Vec3 now = Find("scrollview/area/pet")->localPosition;
    // Compared exactly, since the fall must be straight down with no sideways drift.
    EXPECT_EQ(now.x, start.x);
    Step();
    ++fall;
  }
  // From about y -90 at 2025 units/s^2, past -1000 in about a second.
  EXPECT_NEAR(fall, 57, 4);
  EXPECT_TRUE(PopupShown("PopupEnding"));
  // The ending does not free the room, so no other activity can start behind its popup.
  EXPECT_EQ(scene->state_game, GameState::CYCLE);
}

}  // namespace
}  // namespace game
