#include "game/pet/ball_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/core/input.h"
#include "engine/io/preference_store.h"
#include "engine/io/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/pet/ball_object.h"
#include "game/pet/door_object.h"
#include "game/pet/pet.h"
#include "game/pet/pop_ball.h"
#include "tests/game/room_fixture.h"
#include "tests/game/scene_fixture.h"

namespace game {
namespace {

TEST(BallObject, BouncesOffWallsCeilingAndFloorLine) {
  engine::Engine engine;
  engine::GameObject* object = engine.CreateObject("ball");
  auto* ball = object->AddComponent<BallObject>();
  ball->InitRect({-800, -568, 1360, 1136});  // right wall 560, ceiling 568
  std::vector<std::string> bounds;
  ball->OnBallBound.Add([&](const std::string& type) { bounds.push_back(type); });

  struct Case {
    const char* what;
    engine::Vec2 at;
    float dx, dy;
    float wantDx, wantDy;
    std::vector<std::string> wantBounds;
  };
  const std::string right(BallObject::BOUND_RIGHT), bottom(BallObject::BOUND_BOTTOM);
  const Case cases[] = {
      {"right wall moving right", {460, 300}, 5, 1, -4.5f, 1, {right}},
      {"right wall moving left", {460, 300}, -5, 1, -5, 1, {}},
      {"left wall", {-700, 300}, -5, 1, 4.5f, 1, {}},
      {"ceiling", {0, 470}, 1, 3, 1, -3, {}},
      {"floor line falling", {0, 0}, 1, -2, 1, 1.6f, {bottom}},
      {"floor line rising", {0, 0}, 1, 2, 1, 2, {}},
      {"corner", {460, 0}, 5, -2, -4.5f, 1.6f, {right, bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    object->localPosition = {c.at.x, c.at.y, 0};
    ball->dx = c.dx;
    ball->dy = c.dy;
    bounds.clear();
    ball->Fly(0);  // no time: only the bounds act
    EXPECT_FLOAT_EQ(ball->dx, c.wantDx);
    EXPECT_FLOAT_EQ(ball->dy, c.wantDy);
    EXPECT_EQ(bounds, c.wantBounds);
  }

  // One sixtieth of a second moves with the velocity the frame started with, then friction
  // slows along the flight direction and gravity pulls.
  object->localPosition = {0, 100, 0};
  ball->dx = 8;
  ball->dy = 6;  // speed 10: friction takes 0.0375 along (0.8, 0.6)
  ball->gravity = -0.5f;
  ball->Fly(1.0f / 60);
  EXPECT_FLOAT_EQ(object->localPosition.x, 6);
  EXPECT_FLOAT_EQ(object->localPosition.y, 104.5f);
  EXPECT_FLOAT_EQ(ball->dx, 8 - 0.03f);
  EXPECT_FLOAT_EQ(ball->dy, 6 - 0.0225f - 0.5f);
}

// A game scene root with the shipped ball, bounds, door and score panel templates around a bare
// pet, on a canvas so taps go through the real pointer pipeline.
class BallGameTest : public testing::SceneTest {
 protected:
  BallGameTest() { InstallServices(); }

  // Builds the scene; the stored best score is read when each game starts.
  void Build() {
    root = engine.CreateObject("SceneGame");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::RectTransform>();
    engine::GameObject* scrollview = engine.CreateObject("scrollview", root);
    engine::GameObject* area = engine.CreateObject("area", scrollview);
    area->AddComponent<engine::RectTransform>()->sizeDelta = {1600, 1136};
    petObject = engine.CreateObject("pet", area);
    pet = petObject->AddComponent<Pet>();
    petObject->localPosition = {-200, 0, 0};
    petObject->localScale = {-1, 1, 1};
    ASSERT_TRUE(resources->Instantiate("Prefabs/Game/ball_rect", area));
    ballObject = resources->Instantiate("Prefabs/Game/ball", area);
    ASSERT_TRUE(ballObject);
    ball = ballObject->GetComponent<BallObject>();
    doorObject = resources->Instantiate("Prefabs/Game/door", area);
    ASSERT_TRUE(doorObject);
    doorObject->localPosition = {650, 56, 0};
    engine::GameObject* popup = engine.CreateObject("popup", root);
    auto* popupRect = popup->AddComponent<engine::RectTransform>();
    popupRect->anchorMin = {0, 0};
    popupRect->anchorMax = {1, 1};
    panelObject = resources->Instantiate("Prefabs/Game/pop_ball", popup);
    ASSERT_TRUE(panelObject);
    panel = panelObject->GetComponent<PopBall>();
    game = root->AddComponent<BallGame>();
    BallGame::OnFinish.Add([this] { ++finishes; }, this);
  }
  ~BallGameTest() override { BallGame::OnFinish.RemoveAll(this); }

  // What the game scene's ball button does for these pieces.
  void Start() {
    game->StartGame();
    panel->Open();
  }
  void Frame() {
    engine.RunFrame(1.0 / 60);
    input->BeginFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  void TapAt(engine::Vec2 p) {
    input->PointerDown(p);
    Frame();
    input->PointerUp(p);
    Frame();
  }
  void TapBall() { TapAt(ballObject->WorldPosition().xy()); }
  // Waits for taps to be accepted, catches, and waits for the next throw; false if the ball
  // was never catchable or never came back.
  bool Catch() {
    for (int i = 0; i < 120 && !game->isClickEnable; ++i)
      Frame();
    if (!game->isClickEnable) return false;
    ball->OnClick.Raise();
    for (int i = 0; i < 120 && game->isBallReturning; ++i)
      Frame();
    return !game->isBallReturning && game->isClickEnable;
  }
  std::string Text(const char* path) {
    return panelObject->Find(path)->GetComponent<engine::Label>()->text();
  }
  bool BadgeShown() { return panelObject->Find("go_new")->activeSelf(); }
  engine::Color BallColor() {
    return ballObject->Find("img")->GetComponent<engine::Image>()->color;
  }

  engine::GameObject* root = nullptr;
  engine::GameObject* petObject = nullptr;
  Pet* pet = nullptr;
  engine::GameObject* ballObject = nullptr;
  BallObject* ball = nullptr;
  engine::GameObject* doorObject = nullptr;
  engine::GameObject* panelObject = nullptr;
  PopBall* panel = nullptr;
  BallGame* game = nullptr;
  int finishes = 0;
};

TEST_F(BallGameTest, HoverIgnoresTapsThenThrowsAndACatchArcsBackForAPoint) {
  Build();
  Start();
  ASSERT_TRUE(ballObject->activeSelf());
  EXPECT_EQ(ballObject->localPosition, (engine::Vec3{-170, 150, 0}));
  EXPECT_EQ(petObject->localScale.x, 1);
  TapBall();
  Frames(20);
  EXPECT_FALSE(game->isClickEnable);
  EXPECT_FALSE(game->isBallReturning);
  EXPECT_EQ(ballObject->localPosition, (engine::Vec3{-170, 150, 0}));  // no gravity yet

  Frames(40);  // one real second after the start
  ASSERT_TRUE(game->isClickEnable);
  EXPECT_GE(ball->dx, 8 - 0.1f);
  EXPECT_LE(ball->dx, 11);
  EXPECT_FLOAT_EQ(game->ballSpeed, 5.3f);
  EXPECT_EQ(pet->State(), PetState::JUMP);

  TapBall();
  ASSERT_TRUE(game->isBallReturning);
  EXPECT_FALSE(ball->isEnable);
  TapBall();  // during the return: nothing
  // The arc lasts 2 x (0.45 - 0.03 x 5.3) = 0.582 s; the two taps took four frames of it.
  int frames = 4;
  while (game->isBallReturning && frames < 120) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 35, 2);
  EXPECT_EQ(BallGame::score, 1);
  EXPECT_EQ(prefs->GetInt("ballBestScore"), 1);
  EXPECT_FLOAT_EQ(game->ballSpeed, 5.6f);
  EXPECT_TRUE(game->isClickEnable);
  EXPECT_EQ(Text("group/tf_score"), "1");
}

TEST_F(BallGameTest, SpeedCapsAfterFifteenThrowsAndFeverTintsFromTheThrowAfterThirty) {
  Build();
  Start();
  for (int point = 1; point <= 31; ++point) {
    SCOPED_TRACE(point);
    ASSERT_TRUE(Catch());
    // The throw that just happened was the (point + 1)th.
    EXPECT_FLOAT_EQ(game->ballSpeed, point + 1 >= 15 ? 9.5f : 5 + 0.3f * (point + 1));
    const bool tinted = point >= 30;
    EXPECT_EQ(BallColor(), tinted ? (engine::Color{1, 0.5f, 0.5f, 1}) : (engine::Color{}));
  }
  EXPECT_EQ(Text("group/tf_score"), "31");

  // The tint lasts until the next game starts white.
  for (int i = 0; i < 300 && finishes == 0; ++i)
    Frame();
  ASSERT_EQ(finishes, 1);
  Start();
  EXPECT_EQ(BallColor(), engine::Color{});
  ASSERT_TRUE(Catch());
  EXPECT_EQ(BallColor(), engine::Color{});
}

TEST_F(BallGameTest, RecordsAreStoredAsTheyHappenAndThePanelLingersAfterTheDrop) {
  prefs->SetInt("ballBestScore", 12);
  Build();
  Start();
  EXPECT_EQ(Text("group/tf_score"), "0");
  EXPECT_EQ(Text("group/tf_best"), "12");
  EXPECT_FALSE(BadgeShown());
  for (int point = 1; point <= 13; ++point) {
    SCOPED_TRACE(point);
    ASSERT_TRUE(Catch());
    EXPECT_EQ(prefs->GetInt("ballBestScore"), std::max(point, 12));
    EXPECT_EQ(BadgeShown(), point >= 12);
  }

  // No more taps: the ball drops out.
  for (int i = 0; i < 300 && finishes == 0; ++i)
    Frame();
  ASSERT_EQ(finishes, 1);
  EXPECT_FALSE(ballObject->activeSelf());
  EXPECT_EQ(BallGame::score, 0);
  EXPECT_FALSE(game->isClickEnable);
  EXPECT_EQ(Text("group/tf_score"), "13");  // the final score stays up
  Frames(30);
  ASSERT_TRUE(panelObject->activeSelf());

  // A new game within the second redraws at once and keeps the panel up.
  Start();
  EXPECT_EQ(Text("group/tf_score"), "0");
  EXPECT_EQ(Text("group/tf_best"), "13");
  Frames(90);
  EXPECT_TRUE(panelObject->activeSelf());

  // Without one the panel goes a second after the drop.
  for (int i = 0; i < 300 && finishes == 1; ++i)
    Frame();
  ASSERT_EQ(finishes, 2);
  Frames(55);
  EXPECT_TRUE(panelObject->activeSelf());
  Frames(10);
  EXPECT_FALSE(panelObject->activeSelf());
  // The scores seen when the panel opens again come from the store.
  game->StartGame();
  panel->Open();
  EXPECT_EQ(Text("group/tf_score"), "0");
  EXPECT_EQ(Text("group/tf_best"), "13");
}

TEST_F(BallGameTest, DoorShakesWhenHitMovingRightAndWhenTapped) {
  Build();
  auto* anim = doorObject->Find("door_state_shake")->GetComponent<engine::AnimationPlayer>();
  EXPECT_FALSE(anim->enabled());
  // The hover second is real time: a paused clock does not hold the first throw back.
  engine.time().timeScale = 0;
  Start();
  Frames(61);
  ASSERT_TRUE(game->isClickEnable);
  engine.time().timeScale = 1;
  ballObject->localPosition = {470, 300, 0};
  ball->dx = 4;
  Frame();
  EXPECT_LT(ball->dx, 0);
  EXPECT_TRUE(anim->enabled());
  EXPECT_EQ(anim->currentState(), "default");

  anim->SetEnabled(false);
  Frame();  // still at the wall, now moving left: no second shake
  EXPECT_FALSE(anim->enabled());

  TapAt(doorObject->WorldPosition().xy());
  EXPECT_TRUE(anim->enabled());
}

using BallRoomTest = testing::RoomTest;

// The shipped room: the game finds its pieces in the scene data, each throw costs the pet two
// of each gauge, and a lost game hands the room back.
TEST_F(BallRoomTest, FindsItsPiecesThrowsAtACostAndHandsTheRoomBack) {
  Start();
  const float hunger = scene->hunger;
  const float clean = scene->clean;
  Click("btn_ball");
  auto* ball = Find("scrollview/area/ball")->GetComponent<BallObject>();
  ASSERT_TRUE(Shown("scrollview/area/ball"));
  ASSERT_TRUE(Shown("popup/pop_ball"));
  StepSeconds(1.1);
  EXPECT_EQ(ball->gravity, -0.5f);
  EXPECT_GT(ball->dx, 0);
  // The flight bounds are the "rect" image's rectangle in the room.
  EXPECT_FLOAT_EQ(ball->rect.x, -800);
  EXPECT_FLOAT_EQ(ball->rect.x + ball->rect.w, 560);
  EXPECT_FLOAT_EQ(ball->rect.y + ball->rect.h, 568);
  EXPECT_FLOAT_EQ(scene->hunger, hunger - 2);
  EXPECT_FLOAT_EQ(scene->clean, clean - 2);
  EXPECT_EQ(ThePet().State(), PetState::JUMP);

  for (int i = 0; i < 600 && Shown("scrollview/area/ball"); ++i)
    Step();
  EXPECT_FALSE(Shown("scrollview/area/ball"));
  EXPECT_EQ(scene->state_game, GameState::NONE);
  StepSeconds(1.1);
  EXPECT_FALSE(Shown("popup/pop_ball"));
}

}  // namespace
}  // namespace game
