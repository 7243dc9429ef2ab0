#include "game/pet/pop_ball.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/label.h"
#include "game/app/common_callback.h"
#include "game/pet/ball_game.h"
#include "game/ui/string_util.h"

namespace game {

namespace {
// The final score stays up this many scaled seconds after a game ends.
constexpr float CLOSE_DELAY = 1;
}  // namespace

void PopBall::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopBall");
  tf_score = parts.Required<engine::Label>("group/tf_score");
  tf_best = parts.Required<engine::Label>("group/tf_best");
  go_new = parts.RequiredObject("go_new");
}

void PopBall::OnActivated() {
  _connections.Add(BallGame::OnChange.Add(this, &PopBall::OnChange));
  _connections.Add(BallGame::OnFinish.Add(this, &PopBall::OnFinish));
  Display();
}

void PopBall::OnDeactivated() {
  _connections.Clear();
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
