// The game room's controller, on the scene's root "SceneGame": starts one activity at a time
// from the five buttons, ends it when the activity reports back, moves the hunger and
// cleanliness gauges, reveals the buttons one after another as the player progresses, and runs
// the fall that begins the ending.
//
// Scene data (registry type "SceneGame"): no fields. The root needs the children
// "scrollview" (ScrollRect, AutoScroller) with "area/pet", "area/wash", "area/bg_black",
// "area/map", "area/door", "area/can"; "ui_buttons/btn_custom|btn_food|btn_washing|btn_ball|
// btn_cycling", each with a child "image" carrying an ImageEffect and an EffectTweener;
// "ui_state/bar_hunger|bar_clean" (UIBar) and "ui_state/tf_name"; "popup/pop_ball";
// "ui_cycling"; and a BallGame on the root itself. A missing piece makes the steps that need
// it do nothing.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"
#include "engine/flow/task.h"
#include "game/pet/pet_state.h"
#include "game/scenes/game_state.h"

namespace engine {
class Button;
class FieldReader;
class GameObject;
class Label;
class ScrollView;
}  // namespace engine

namespace game {

class AutoScroller;
class BallGame;
class Pet;
class PopBall;
class UIBar;

class SceneGame : public engine::Component {
 public:
  static constexpr float GAUGE_MAX = 100;
  static constexpr float GAUGE_START = 30;
  static constexpr float FOOD_GAIN = 30;
  // Per sixtieth of a second of scrubbing: 30 points a second.
  static constexpr float WASH_GAIN = 0.5f;
  // What each toss of the ball costs both gauges.
  static constexpr float BALL_COST = 2;

  // The active game room, or nullptr while none is active.
  static SceneGame* GetInstance() { return instance.get(); }

  engine::Ref<engine::ScrollView> scrollRect;
  engine::Ref<AutoScroller> autoScroller;
  engine::Ref<Pet> pet;
  engine::Ref<engine::GameObject> wash;
  engine::Ref<BallGame> ballGame;
  engine::Ref<engine::Button> btn_custom;
  engine::Ref<engine::Button> btn_food;
  engine::Ref<engine::Button> btn_washing;
  engine::Ref<engine::Button> btn_ball;
  engine::Ref<engine::Button> btn_cycling;
  engine::Ref<UIBar> bar_hunger;
  engine::Ref<UIBar> bar_clean;
  engine::Ref<engine::Label> tf_name;
  engine::Ref<PopBall> pop_ball;
  float hunger = GAUGE_START;
  float clean = GAUGE_START;
  GameState state_game = GameState::NONE;
  bool isEnableBack = true;  // the back key may open the exit dialog
  int step = 0;              // the progression counter; 0 when the scene is loaded

  void ReadFields(engine::FieldReader&) {}

  // Each toss of the ball: both gauges lose 2 points, never below 0, animated.
  void GameUp();
  // Shows all five buttons at once and sets step to 9, past every reveal.
  void CheatClear();

  // The ending's frame routine: waits for the pet's last motion, darkens the room, drops the
  // pet out of view and opens "PopupEnding".
  engine::Routine ProcessEnding();

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  static engine::Ref<SceneGame> instance;

  void InitData();
  void InitEvent();
  void RemoveEvent();

  void OnClickCustom();
  void OnClickFood();
  void OnClickWashing();
  void OnClickBall();
  void OnClickCycling();
  void OnCloseCustom();
  void OnMotionFinish(PetState state);
  void OnWashing(bool isPetDirectionRight);
  void OnWashingComplete();
  void OnBallGameFinish();
  void OnBackListEmpty();

  // Slides the room so the pet stands left of the view's centre, with room for the ball.
  void BringPetIntoView();
  void SetPetState(PetState state);

  // The unlock schedule.
  void InitGameButtons();
  void InitTimeRelease();
  void StepUp();
  void TimeRelease();
  void FxUnlock(engine::Button* btn);
  // Waits `delay` scaled seconds, logs the reveal once and unlocks `button` if the room is
  // still there.
  static engine::Task<> RevealAsync(engine::Ref<SceneGame> scene,
                                    engine::Ref<engine::Button> button, float delay, int onceIndex,
                                    std::string eventName);
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
