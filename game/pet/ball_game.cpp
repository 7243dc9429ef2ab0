/*
 * Runs the throw and catch loop of the ball game. StartGame resets the shared scores and starts a
 * routine that holds the ball over the pet, then makes the first throw. From there BallObject
 * moves the ball by itself and reports back through events: a click starts the return arc, whose
 * end scores and throws again, and a floor contact ends the game. isClickEnable gates the clicks,
 * and the ball's isEnable decides whether its own flight or the tweens here move it.
 */
#include "game/pet/ball_game.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/pet/ball_object.h"
#include "game/pet/door_object.h"
#include "game/pet/pet.h"
#include "game/scenes/scene_game.h"

namespace game {

engine::Event<> BallGame::OnChange;
engine::Event<> BallGame::OnFinish;
int BallGame::score = 0;
int BallGame::bestScore = 0;

namespace {

// The ball sits this far right of and above the pet's origin: just over its head.
constexpr float HEAD_X = 30;
constexpr float HEAD_Y = 150;
// How far the return arc rises above the higher of the catch point and the head.
constexpr float ARC_RISE = 50;
constexpr float HOVER_SECONDS = 1;
constexpr float PLAY_GRAVITY = -0.5f;
// With PLAY_GRAVITY, and leaving friction aside, a throw rises for 7 / 0.5 = 14 sixtieths of a
// second, about 0.23 s, and gains roughly 37 units.
constexpr float THROW_DY = 7;

}  // namespace

void BallGame::OnCreated() {
  engine::PartLookup parts(gameObject(), "BallGame");
  pet = parts.Required<Pet>("scrollview/area/pet");
  rect = parts.Required<engine::Image>("scrollview/area/rect");
  ball = parts.Required<BallObject>("scrollview/area/ball");
  door = parts.Required<DoorObject>("scrollview/area/door");
}

void BallGame::OnActivated() {
  InitEvent();
}

void BallGame::OnDeactivated() {
  RemoveEvent();
}

// Subscribing on activation and clearing on deactivation keeps one set of handlers, so a click is
// not counted twice after the object is switched off and on.
void BallGame::InitEvent() {
  if (BallObject* b = ball.get()) {
    _connections.Add(b->OnBallBound.Add(this, &BallGame::OnBallBound));
    _connections.Add(b->OnClick.Add(this, &BallGame::OnClickBall));
  }
}

void BallGame::RemoveEvent() {
  _connections.Clear();
}

void BallGame::StartGame() {
  InitData();
  StartRoutine(InitGame());
}

void BallGame::InitData() {
  isClickEnable = false;
  score = 0;
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  bestScore = prefs ? prefs->GetInt(BEST_SCORE_KEY, 0) : 0;
  ballSpeed = START_SPEED;
  OnChange.Raise();
}

engine::Routine BallGame::InitGame() {
  BallObject* b = ball.get();
  Pet* p = pet.get();
  if (!b || !p) co_return;
  engine::GameObject& ballObject = b->gameObject();
  engine::GameObject& petObject = p->gameObject();
  ballObject.SetActive(true);
  ballObject.localPosition = {petObject.localPosition.x + HEAD_X,
                              petObject.localPosition.y + HEAD_Y, 0};
  // The keys hit the ball while it has the focus; it goes back to the ball button after.
  if (auto* ui = engine().Service<engine::UiSystem>()) ui->focus().Focus(&ballObject);
  b->SetFever(false);
  // Activating the ball can turn its isEnable on, so its flight code may run during the hover;
  // zero gravity and speed keep it in place.
  b->gravity = 0;
  b->dx = 0;
  b->dy = 0;
  petObject.localScale.x = 1;

  co_await engine::WaitRealSeconds{HOVER_SECONDS};

  // The routine ends with this component's object; the pieces may have gone meanwhile.
  b = ball.get();
  if (!b) co_return;
  isClickEnable = true;
  b->gravity = PLAY_GRAVITY;
  if (engine::Image* bounds = rect.get()) {
    if (auto* rt = bounds->GetComponent<engine::RectTransform>()) b->InitRect(rt->rect());
  }
  BallTose();
}

void BallGame::BallTose() {
  BallObject* b = ball.get();
  Pet* p = pet.get();
  if (!b || !p) return;
  const engine::Vec3 petPosition = p->gameObject().localPosition;
  b->gameObject().localPosition = {petPosition.x + HEAD_X, petPosition.y + HEAD_Y, 0};
  auto* random = engine::CurrentService<engine::Random>();
  // The first throw has ballSpeed 5, which gives 5 + 3 + 1.5 = 9.5 when there is no Random
  // service. The step below affects only the next throw, and the cap of 9.5 is reached after 15
  // throws.
  b->dx = ballSpeed + 3 + 3 * (random ? random->Value() : 0.5f);
  b->dy = THROW_DY;
  b->isEnable = true;
  ballSpeed = std::min(ballSpeed + SPEED_STEP, MAX_SPEED);
  if (score >= FEVER_SCORE) b->SetFever(true);
  if (SceneGame* scene = SceneGame::GetInstance()) scene->GameUp();
  // Through STAY so that the jump clip restarts at every throw.
  p->SetState(PetState::STAY);
  p->SetState(PetState::JUMP);
}

void BallGame::OnBallBound(const std::string& type) {
  if (type == BallObject::BOUND_BOTTOM) {
    // The game is cleared before the event goes out, so OnFinish handlers already read a score of
    // 0.
    RemoveGame();
    OnFinish.Raise();
  } else if (type == BallObject::BOUND_RIGHT) {
    if (DoorObject* d = door.get()) d->Shake();
  }
}

void BallGame::OnClickBall() {
  if (isClickEnable) BallTween();
}

void BallGame::BallTween() {
  BallObject* b = ball.get();
  Pet* p = pet.get();
  if (!b || !p) return;
  isClickEnable = false;
  isBallReturning = true;
  // Stops the ball's own flight, which would otherwise write the same position as the tweens and
  // could report a floor contact during the return.
  b->isEnable = false;
  b->dx = 0;
  b->dy = 0;

  engine::GameObject& ballObject = b->gameObject();
  const engine::Vec3 petPosition = p->gameObject().localPosition;
  const float head = petPosition.y + HEAD_Y;
  // With the head at 150, a ball caught at 180 peaks at 230 and one caught at 100 peaks at 200, so
  // the arc always rises first.
  const float top = std::max(ballObject.localPosition.y, head) + ARC_RISE;
  // Half the return time. BallTose has already raised ballSpeed, so the first catch uses 5.3 and
  // gets 0.291 s; at 9.5 it is 0.165 s. The sideways tween lasts 2 * d to end together with the
  // two halves of the arc.
  const float d = std::min(0.45f - 0.03f * ballSpeed, 0.4f);

  engine::GameObject* object = &ballObject;
  // The accessors hold a raw pointer to the ball, so the tweens are given its weak lifetime as
  // their target.
  const std::weak_ptr<void> lifetime = ballObject.weak_from_this();
  auto getX = [object] { return object->localPosition.x; };
  auto setX = [object](float v) { object->localPosition.x = v; };
  auto getY = [object] { return object->localPosition.y; };
  auto setY = [object](float v) { object->localPosition.y = v; };

  engine::TweenManager& tweens = engine().tweens();
  tweens.To(getX, setX, petPosition.x + HEAD_X, 2 * d)
      .SetEase(engine::Ease::Linear)
      .SetTarget(lifetime, object);
  engine::Sequence arc = tweens.CreateSequence();
  arc.Append(tweens.To(getY, setY, top, d).SetEase(engine::Ease::OutQuad));
  arc.Append(tweens.To(getY, setY, head, d).SetEase(engine::Ease::InQuad));
  arc.SetTarget(lifetime, object);
  // The handle is resolved again on completion because this component may be gone by then. ScoreUp
  // must precede BallTose, which compares the score with FEVER_SCORE: the 30th catch already tints
  // the throw that follows it.
  arc.OnComplete([self = ref<BallGame>()] {
    BallGame* game = self.get();
    if (!game) return;
    game->ScoreUp();
    game->BallTose();
    game->isClickEnable = true;
    game->isBallReturning = false;
  });
}

void BallGame::ScoreUp() {
  score += 1;
  if (score > bestScore) {
    bestScore = score;
    if (auto* prefs = engine::CurrentService<engine::PreferenceStore>())
      prefs->SetInt(BEST_SCORE_KEY, score);
  }
  // Raised after both scores are updated, so a handler sees a new best together with the score
  // that set it.
  OnChange.Raise();
}

void BallGame::RemoveGame() {
  score = 0;
  isClickEnable = false;
  isBallReturning = false;
  if (BallObject* b = ball.get()) b->gameObject().SetActive(false);
}

}  // namespace game
