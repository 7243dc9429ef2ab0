/*
 * Runs the room as a state machine: a button starts its activity only from NONE, and the
 * activity's own finish event leads back there, except for the ending. Activities also advance a
 * step counter, which is matched against a table to reveal the next button after a delay. Reveals
 * are detached tasks that hold references and may outlive the room, while the ending is a routine
 * of this component. Event handlers live from activation to deactivation.
 */
#include "game/scenes/scene_game.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/part_lookup.h"
#include "engine/flow/task.h"
#include "engine/ui/button.h"
#include "engine/ui/effect_tweener.h"
#include "engine/ui/image_effect.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_tweens.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/pet/auto_scroller.h"
#include "game/pet/ball_game.h"
#include "game/pet/can_manager.h"
#include "game/pet/pet.h"
#include "game/pet/pop_ball.h"
#include "game/pet/popup_custom.h"
#include "game/pet/wash_object.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/ui/back_manager.h"
#include "game/ui/popup_manager.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_bar.h"

namespace game {

namespace {

// A path that leads to no object is passed over silently.
void SetActive(engine::GameObject& root, const char* path, bool active) {
  if (engine::GameObject* object = root.Find(path)) object->SetActive(active);
}

// One row of the unlock schedule.
struct Release {
  int step;
  float delay;  // scaled seconds
  // A pointer to member, so the table can be a constant without a room; TimeRelease applies it to
  // its own instance.
  engine::Ref<engine::Button> SceneGame::*button;
  int onceIndex;
  const char* eventName;
};

// A row fires when the step count equals its step exactly, so counts 2, 4 and 6 reveal nothing.
// The custom button has no row, as InitTimeRelease reveals it by time alone.
constexpr Release kReleases[] = {
    {1, 0.5f, &SceneGame::btn_food, 3, "timerelease-food"},
    {3, 2, &SceneGame::btn_washing, 4, "timerelease-washing"},
    {5, 0.5f, &SceneGame::btn_ball, 5, "timerelease-ball"},
    {7, 2, &SceneGame::btn_cycling, 6, "timerelease-cycling"},
};
constexpr float kCustomDelay = 1.3f;
constexpr int kCustomOnceIndex = 12;
// Lies beyond the last row's step, so later steps after the cheat match no row.
constexpr int kClearedStep = 9;

// Used twice per frame in the fall, once for the speed and once for the distance.
constexpr float kFallRate = 45;
constexpr float kFallBottom = -1000;
constexpr float kUnlockScale = 4;
constexpr float kUnlockTime = 1;
constexpr float kPetViewOffset = -150;
constexpr float kPetViewTime = 0.2f;

}  // namespace

engine::Ref<SceneGame> SceneGame::instance;

// --- Lifecycle ---

void SceneGame::OnCreated() {
  engine::PartLookup parts(gameObject(), "SceneGame");
  scrollRect = parts.Required<engine::ScrollView>("scrollview");
  autoScroller = parts.Required<AutoScroller>("scrollview");
  pet = parts.Required<Pet>("scrollview/area/pet");
  wash = parts.RequiredObject("scrollview/area/wash");
  ballGame = parts.Required<BallGame>("");
  btn_custom = parts.Required<engine::Button>("ui_buttons/btn_custom");
  btn_food = parts.Required<engine::Button>("ui_buttons/btn_food");
  btn_washing = parts.Required<engine::Button>("ui_buttons/btn_washing");
  btn_ball = parts.Required<engine::Button>("ui_buttons/btn_ball");
  btn_cycling = parts.Required<engine::Button>("ui_buttons/btn_cycling");
  bar_hunger = parts.Required<UIBar>("ui_state/bar_hunger");
  bar_clean = parts.Required<UIBar>("ui_state/bar_clean");
  tf_name = parts.Required<engine::Label>("ui_state/tf_name");
  pop_ball = parts.Required<PopBall>("popup/pop_ball");
}

void SceneGame::OnActivated() {
  instance = ref<SceneGame>();
  InitData();
  InitEvent();
  AdMobManager::GetInstance().LoadBanner();
  CanManager::GetInstance().LoadAndCreateCans();
  SoundManager::GetInstance().PlayBGM("Bramblekin_ost", true);
  GameSceneManager::GetInstance().SetSceneName("game");
  InitGameButtons();
}

void SceneGame::OnDeactivated() {
  RemoveEvent();
  // Another room may have become the instance in the meantime, and its entry must stay.
  if (instance.get() == this) instance.reset();
}

void SceneGame::InitData() {
  hunger = GAUGE_START;
  clean = GAUGE_START;
  if (UIBar* bar = bar_hunger.get()) {
    bar->Init(GAUGE_MAX);
    bar->SetValue(hunger);
  }
  if (UIBar* bar = bar_clean.get()) {
    bar->Init(GAUGE_MAX);
    bar->SetValue(clean);
  }
  GameDataManager& data = GameDataManager::GetInstance();
  if (engine::Label* label = tf_name.get()) label->SetText(data.PetName());
  state_game = GameState::NONE;
  isEnableBack = true;
  // Each activation begins with an undressed record; choices from an earlier visit are not carried
  // over.
  data.customData.Reset();
}

void SceneGame::InitEvent() {
  if (auto* b = btn_custom.get()) _connections.Add(b->OnClick.Add(this, &SceneGame::OnClickCustom));
  if (auto* b = btn_food.get()) _connections.Add(b->OnClick.Add(this, &SceneGame::OnClickFood));
  if (auto* b = btn_washing.get())
    _connections.Add(b->OnClick.Add(this, &SceneGame::OnClickWashing));
  if (auto* b = btn_ball.get()) _connections.Add(b->OnClick.Add(this, &SceneGame::OnClickBall));
  if (auto* b = btn_cycling.get())
    _connections.Add(b->OnClick.Add(this, &SceneGame::OnClickCycling));
  // This event and the washing and ball game ones are static and outlast the room, so their
  // handlers must go into _connections for RemoveEvent to detach them.
  _connections.Add(PopupCustom::OnClose.Add(this, &SceneGame::OnCloseCustom));
  if (Pet* p = pet.get()) _connections.Add(p->OnMotionFinish.Add(this, &SceneGame::OnMotionFinish));
  _connections.Add(WashObject::OnWashing.Add(this, &SceneGame::OnWashing));
  _connections.Add(WashObject::OnWashingComplete.Add(this, &SceneGame::OnWashingComplete));
  _connections.Add(BallGame::OnFinish.Add(this, &SceneGame::OnBallGameFinish));
  _connections.Add(
      BackManager::GetInstance().OnBackListEmpty.Add(this, &SceneGame::OnBackListEmpty));
}

void SceneGame::RemoveEvent() {
  _connections.Clear();
}

void SceneGame::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  if (input && input->KeyPressed("1")) CheatClear();
}

// --- Buttons ---

void SceneGame::SetPetState(PetState state) {
  if (Pet* p = pet.get()) p->SetState(state);
}

void SceneGame::OnClickCustom() {
  if (state_game != GameState::NONE) return;
  state_game = GameState::CUSTOM;
  // The state returns to NONE in OnCloseCustom, when the popup starts to close.
  PopupManager::GetInstance().Open("PopupCustom");
  FirebaseAnalyticsManager::Log("game-custom");
}

void SceneGame::OnClickFood() {
  if (state_game != GameState::NONE) return;
  state_game = GameState::FOOD;
  SetPetState(PetState::FOOD);
  FirebaseAnalyticsManager::Log("game-food");
  // The step counts at the press, whereas the gauge rises only when the eating motion ends, so the
  // next button may appear while the pet still eats.
  StepUp();
}

void SceneGame::OnClickWashing() {
  if (state_game != GameState::NONE) return;
  state_game = GameState::WASHING;
  // Besides stopping the player's scrolling, this silences ScrollRectHandler. The auto scroller
  // stays as it is, unlike in the ball game.
  if (auto* view = scrollRect.get()) view->SetEnabled(false);
  // Activation starts the tool's four seconds afresh, and OnWashingComplete reports their end.
  if (engine::GameObject* tool = wash.get()) tool->SetActive(true);
  // Stopped by name in OnWashingComplete.
  SoundManager::GetInstance().PlaySFX("washing", 1, true);
  FirebaseAnalyticsManager::Log("game-washing");
}

void SceneGame::OnClickBall() {
  if (state_game != GameState::NONE) return;
  state_game = GameState::BALL;
  if (auto* view = scrollRect.get()) view->SetEnabled(false);
  // The view and the auto scroller both stay off until OnBallGameFinish turns them on again.
  if (auto* follow = autoScroller.get()) follow->SetEnabled(false);
  SetPetState(PetState::STAY);
  // Comes after the switch to STAY, so that a wait begun by that switch is stopped too.
  if (Pet* p = pet.get()) p->StopWaitRoutine();
  if (BallGame* game = ballGame.get()) game->StartGame();
  if (PopBall* panel = pop_ball.get()) panel->Open();
  FirebaseAnalyticsManager::Log("game-ball");
  StepUp();
  BringPetIntoView();
}

// Slides the room sideways so that the pet stands near a fixed offset in the view. It moves the
// content directly, which works although the scroll view has just been disabled.
void SceneGame::BringPetIntoView() {
  engine::ScrollView* view = scrollRect.get();
  Pet* p = pet.get();
  if (!view || !p) return;
  engine::RectTransform* content = view->content();
  auto* viewRect = view->GetComponent<engine::RectTransform>();
  if (!content || !viewRect) return;
  const float s = content->gameObject().localScale.x;
  const float petX = p->gameObject().localPosition.x;
  // The content's x at which its right edge meets the view's right edge, whatever the pivots:
  // the pet near the room's right end must not pull empty space into view. There is no limit
  // on the left, where the room is wide enough.
  const engine::Rect viewBox = viewRect->rect();
  const engine::Rect contentBox = content->rect();
  const float rightLimit = (viewBox.x + viewBox.w) - (contentBox.x + contentBox.w) * s;
  // Take scale 1, a view whose right edge is at 320 and content whose right edge is at 1000: the
  // limit is 320 - 1000 = -680. A pet at 400 gives -150 - 400 = -550, which stands. A pet at 700
  // gives -850, which is raised to -680.
  const float x = std::max(kPetViewOffset - petX * s, rightLimit);
  // The content's local x follows its anchored position one for one, so tween that.
  engine::RectTransform::SyncLocalPosition(content->gameObject());
  // Measured after the sync, as a stale local position would shift the tween's target by the same
  // error.
  const float dx = x - content->gameObject().localPosition.x;
  const engine::Vec2 to{content->anchoredPosition.x + dx, content->anchoredPosition.y};
  engine::DoAnchorPos(*content, to, kPetViewTime).SetEase(engine::Ease::OutQuad);
}

void SceneGame::OnClickCycling() {
  if (state_game != GameState::NONE) return;
  // Nothing sets this back to NONE, so the room's buttons stay without effect from here on.
  state_game = GameState::CYCLE;
  // The washing motion serves as the lead-in: ProcessEnding waits for the pet to come back to STAY
  // before the scene goes dark.
  SetPetState(PetState::WASHING);
  if (Pet* p = pet.get()) p->StopWaitRoutine();
  StartRoutine(ProcessEnding());
  GameDataManager& data = GameDataManager::GetInstance();
  // Recorded at the press and not after the fall, so the can does not depend on the ending being
  // watched to its end.
  CanManager::GetInstance().AddCanData(data.PetName(), data.customData.Head());
  FirebaseAnalyticsManager::Log("game-cicle");
  FirebaseAnalyticsManager::Once(7, "game-cicle");
}

// --- Activities reporting back ---

void SceneGame::OnCloseCustom() {
  // The panel is still sliding out at this point, yet the room already accepts the next button.
  state_game = GameState::NONE;
  SetPetState(PetState::HAPPY);
  // Each close counts as a step, whether or not anything was changed.
  StepUp();
}

void SceneGame::OnMotionFinish(PetState state) {
  // Other motions end during other activities; without this check their end would reset the state
  // and unlock the buttons too early.
  if (state != PetState::FOOD) return;
  state_game = GameState::NONE;
  // Capped, so feeding a nearly full pet fills the gauge and the surplus is lost.
  hunger = std::min(hunger + FOOD_GAIN, GAUGE_MAX);
  if (UIBar* bar = bar_hunger.get()) bar->Value(hunger);
}

void SceneGame::OnWashing(bool isPetDirectionRight) {
  if (Pet* p = pet.get()) {
    p->SetPetDirection(isPetDirectionRight);
    p->SetState(PetState::WASHING);
  }
  // WASH_GAIN is the gain per sixtieth of a second: a frame of 1/30 s adds twice as much as one of
  // 1/60 s, so the total depends on contact time and not on the frame rate.
  clean = std::min(clean + engine().time().deltaTime * WASH_GAIN * 60, GAUGE_MAX);
  if (UIBar* bar = bar_clean.get()) bar->Value(clean);
}

void SceneGame::OnWashingComplete() {
  state_game = GameState::NONE;
  SetPetState(PetState::HAPPY);
  // Only the view is turned on again, matching what OnClickWashing turned off.
  if (auto* view = scrollRect.get()) view->SetEnabled(true);
  SoundManager::GetInstance().Stop("washing");
  StepUp();
}

// No step is counted here, since OnClickBall already counted one at the press.
void SceneGame::OnBallGameFinish() {
  state_game = GameState::NONE;
  SetPetState(PetState::HAPPY);
  if (auto* view = scrollRect.get()) view->SetEnabled(true);
  if (auto* follow = autoScroller.get()) follow->SetEnabled(true);
}

void SceneGame::OnBackListEmpty() {
  // ProcessEnding clears the flag, so the exit popup cannot interrupt the ending.
  if (isEnableBack) PopupManager::GetInstance().Open("PopupExit");
}

void SceneGame::GameUp() {
  // Both gauges pay the same cost and stop at 0.
  hunger = std::max(hunger - BALL_COST, 0.0f);
  clean = std::max(clean - BALL_COST, 0.0f);
  if (UIBar* bar = bar_hunger.get()) bar->Value(hunger);
  if (UIBar* bar = bar_clean.get()) bar->Value(clean);
}

// --- Unlocking ---

// It is never cancelled: a room left in the meantime still logs, and the reveal finds nothing
// left to show.
engine::Task<> SceneGame::RevealAsync(engine::Ref<SceneGame> scene,
                                      engine::Ref<engine::Button> button, float delay,
                                      int onceIndex, std::string eventName) {
  // The arguments are taken by value because they must last across this wait, after the caller has
  // returned.
  co_await engine::Delay(delay);
  FirebaseAnalyticsManager::Once(onceIndex, eventName);
  // Either reference may have become empty during the delay; FxUnlock accepts a null button.
  if (SceneGame* live = scene.get()) live->FxUnlock(button.get());
}

void SceneGame::InitGameButtons() {
  // Iterates over addresses, so the member references are read in place and not copied.
  for (auto* btn : {&btn_custom, &btn_food, &btn_washing, &btn_ball, &btn_cycling}) {
    if (engine::Button* b = btn->get()) b->gameObject().SetActive(false);
  }
  InitTimeRelease();
}

void SceneGame::InitTimeRelease() {
  engine().tasks().Forget(RevealAsync(ref<SceneGame>(), btn_custom, kCustomDelay, kCustomOnceIndex,
                                      "timerelease-custom"));
}

void SceneGame::StepUp() {
  // Raised before the lookup, so the table is compared with the count that includes the current
  // activity.
  ++step;
  TimeRelease();
}

void SceneGame::TimeRelease() {
  for (const Release& row : kReleases) {
    // The steps in the table are distinct, so one row matches at most: count 3 reveals the washing
    // button after 2 s, and count 4 runs through without a match.
    if (row.step != step) continue;
    engine().tasks().Forget(
        RevealAsync(ref<SceneGame>(), this->*row.button, row.delay, row.onceIndex, row.eventName));
    return;
  }
}

void SceneGame::FxUnlock(engine::Button* btn) {
  if (!btn) return;
  engine::GameObject& object = btn->gameObject();
  object.SetActive(true);
  // A button without an "image" child still unlocks, only without the growth effect.
  engine::GameObject* image = engine::PartLookup(object, "SceneGame").OptionalObject("image").get();
  if (image) {
    // The zero duration puts the image at four times its size at once, and the second tween then
    // brings it to normal size within a second. In the other order the jump would come last.
    engine::DoScale(*image, engine::Vec3{kUnlockScale, kUnlockScale, kUnlockScale}, 0);
    engine::DoScale(*image, engine::Vec3{1, 1, 1}, kUnlockTime).SetEase(engine::Ease::InOutBack);
  }
  // Each newly revealed button becomes the last child, so later unlocks come after earlier ones.
  object.SetAsLastSibling();
  SoundManager::GetInstance().PlaySFX("sound_grow", 1, false);
  if (!image) return;
  auto* effect = image->GetComponent<engine::ImageEffect>();
  auto* tweener = image->GetComponent<engine::EffectTweener>();
  if (!tweener) return;
  // The callback holds references and no raw pointers, because the image may be gone when the
  // effect completes. A missing effect gives an empty reference, and only the tweener is switched
  // off.
  engine::Ref<engine::ImageEffect> effectRef =
      effect ? effect->ref<engine::ImageEffect>() : engine::Ref<engine::ImageEffect>();
  engine::Ref<engine::EffectTweener> tweenerRef = tweener->ref<engine::EffectTweener>();
  tweener->OnComplete.Add(
      [effectRef, tweenerRef] {
        if (auto* e = effectRef.get()) e->SetEnabled(false);
        if (auto* t = tweenerRef.get()) t->SetEnabled(false);
      },
      this);
}

// Shows the buttons directly, without delay, sound or growth effect.
void SceneGame::CheatClear() {
  for (auto* btn : {&btn_custom, &btn_food, &btn_washing, &btn_ball, &btn_cycling}) {
    if (engine::Button* b = btn->get()) b->gameObject().SetActive(true);
  }
  step = kClearedStep;
}

// --- Ending ---

engine::Routine SceneGame::ProcessEnding() {
  isEnableBack = false;
  // A missing pet also ends the wait, since otherwise the ending would hang with the buttons
  // already locked.
  co_await engine::WaitUntil{[this] {
    Pet* p = pet.get();
    return !p || p->State() == PetState::STAY;
  }};
  engine::GameObject& root = gameObject();
  // Swaps the room's scenery and controls for the dark backdrop and the ending's own interface,
  // now that the pet has finished its motion.
  SetActive(root, "scrollview/area/bg_black", true);
  SetActive(root, "scrollview/area/map", false);
  SetActive(root, "scrollview/area/door", false);
  SetActive(root, "scrollview/area/can", false);
  SetActive(root, "ui_cycling", true);
  SetActive(root, "ui_state", false);
  SetActive(root, "ui_buttons", false);
  SoundManager::GetInstance().StopBGM();
  // The pet reached its flight target before its washing clip ended, and that arrival started
  // its stand-then-walk wait: it would set off walking in mid-air.
  if (Pet* p = pet.get()) p->HoldStill();

  // The vertical speed, which starts at rest and grows downwards each frame.
  float dy = 0;
  while (true) {
    // Looked up again each round, as the pet may disappear during the wait for the next frame.
    Pet* p = pet.get();
    if (!p) break;
    const float dt = engine().time().deltaTime;
    engine::Vec3 pos = p->gameObject().localPosition;
    // The position moves before the speed changes, so the first frame does not move the pet. With
    // frames of 0.1 s the speed goes 0, -4.5, -9, and the second and third frames move it by
    // -20.25 and -40.5.
    pos.y += dy * dt * kFallRate;
    dy -= dt * kFallRate;
    p->gameObject().localPosition = pos;
    // Spreads the fall over frames; without this wait the whole loop would run within one.
    co_await engine::EndOfFrame{};
    if (pos.y < kFallBottom) break;
  }
  // Hidden once it has dropped below -1000, before the ending popup opens.
  if (Pet* p = pet.get()) p->gameObject().SetActive(false);
  // Without the ending the room would stay dark for good: go on to the title instead.
  if (!PopupManager::GetInstance().Open("PopupEnding"))
    GameSceneManager::GetInstance().LoadScene("SceneTitle");
}

}  // namespace game
