#include "game/pet/pop_ball.h"

#include "engine/ui/label.h"
#include "game/app/common_callback.h"
#include "game/pet/ball_game.h"
#include "game/ui/string_util.h"

namespace game {

namespace {
// The final score stays up this many scaled seconds after a game ends.
constexpr float CLOSE_DELAY = 1;

engine::Ref<engine::Label> LabelAt(engine::GameObject& root, const char* path) {
  if (engine::GameObject* child = root.Find(path)) {
    if (auto* label = child->GetComponent<engine::Label>()) return label->ref<engine::Label>();
  }
  return {};
}
}  // namespace

void PopBall::OnCreated() {
  tf_score = LabelAt(gameObject(), "group/tf_score");
  tf_best = LabelAt(gameObject(), "group/tf_best");
  if (engine::GameObject* badge = gameObject().Find("go_new")) go_new = badge->ref();
}

void PopBall::OnActivated() {
  BallGame::OnChange.Add(this, &PopBall::OnChange);
  BallGame::OnFinish.Add(this, &PopBall::OnFinish);
  Display();
}

void PopBall::OnDeactivated() {
  BallGame::OnChange.Remove(this, &PopBall::OnChange);
  BallGame::OnFinish.Remove(this, &PopBall::OnFinish);
}

void PopBall::Open() {
  gameObject().SetActive(true);
  // The handle is left as it is: stopping a stopped routine does nothing.
  if (closeRoutine) StopRoutine(closeRoutine);
}

void PopBall::OnChange() {
  Display();
}

void PopBall::OnFinish() {
  closeRoutine = StartRoutine(
      CommonCallback::SetTimeout([this] { gameObject().SetActive(false); }, CLOSE_DELAY));
}

void PopBall::Display() {
  if (engine::Label* label = tf_score.get()) label->SetText(StringUtil::GetComma(BallGame::score));
  if (engine::Label* label = tf_best.get())
    label->SetText(StringUtil::GetComma(BallGame::bestScore));
  if (engine::GameObject* badge = go_new.get())
    badge->SetActive(BallGame::score >= BallGame::bestScore);
}

}  // namespace game
