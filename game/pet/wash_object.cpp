/*
 * Each frame turns the pointer or the keys into a goal, checks the clock, eases the tool towards
 * the goal and compares its working point with the pet. StartTrace prepares what OnFrame depends
 * on: the target, the enabled flag and the start time. The drain reads real time, while the
 * movement uses the frame's delta time.
 */
#include "game/pet/wash_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/pet/pet.h"

namespace game {

engine::Event<bool> WashObject::OnWashing;
engine::Event<> WashObject::OnWashingComplete;

namespace {

// The tool hovers this far above the pet's origin, and drops in from this height.
constexpr float HOVER_HEIGHT = 200;
constexpr float START_HEIGHT = 600;
// Seconds of washing are 1 / this.
constexpr float DRAIN_PER_SECOND = 0.25f;
// Share of the remaining distance covered per second when smoothing towards the goal.
constexpr float FOLLOW_RATE = 5;

}  // namespace

void WashObject::OnCreated() {
  img_bar = engine::PartLookup(gameObject(), "WashObject").Required<engine::Image>("img_bar");
}

void WashObject::OnActivated() {
  StartTrace();
}

void WashObject::OnDeactivated() {
  isEnable = false;
}

void WashObject::FindTarget() {
  // Cleared first, so a search that finds no pet leaves no old target behind; OnFrame does nothing
  // without one.
  target.reset();
  engine::GameObject* parent = gameObject().parent();
  if (!parent) return;
  if (Pet* pet = parent->GetComponentInChildren<Pet>()) target = pet->gameObject().ref();
}

void WashObject::StartTrace() {
  FindTarget();
  isEnable = true;
  time_start = static_cast<float>(engine().time().realTime);
  gameObject().localPosition = {0, START_HEIGHT, gameObject().localPosition.z};
  // A player on the keyboard steers the tool at once; the focus goes back when it ends.
  if (auto* ui = engine().Service<engine::UiSystem>()) ui->focus().Focus(&gameObject());
}

void WashObject::SteerByKeys(const engine::Input& input, engine::GameObject& parent) {
  const float direction =
      (input.KeyHeld("right") ? 1.0f : 0.0f) - (input.KeyHeld("left") ? 1.0f : 0.0f);
  // Both keys held cancel out and leave the goal where it was.
  if (direction == 0) return;
  // The screen's edges in the play area's space.
  const float y = gameObject().WorldPosition().y;
  const float left = parent.WorldToLocal(engine::Vec2{0, y}).x;
  const float right = parent.WorldToLocal(engine::Vec2{engine::kCanvasSize.x, y}).x;
  // The factor 60 makes the speed independent of the frame rate: a frame of 1/60 s moves the goal
  // by 8 units, one of 1/30 s by 16.
  const float x = lastClickPosition.x + direction * KEY_SPEED * engine().time().deltaTime * 60;
  // std::clamp needs its lower bound first, and the converted edges may come out swapped, for
  // example in a mirrored parent.
  lastClickPosition = {std::clamp(x, std::min(left, right), std::max(left, right)), 0, 0};
}

void WashObject::StopTrace() {
  isEnable = false;
}

void WashObject::OnFrame() {
  engine::GameObject* pet = target.get();
  if (!isEnable || !pet) return;

  const engine::Input* input = engine().Service<engine::Input>();
  engine::GameObject* parent = gameObject().parent();
  // A held pointer takes precedence; the keys count only in frames without one.
  if (input && input->pointerHeld() && parent) {
    const engine::Vec2 local = parent->WorldToLocal(input->pointerPosition());
    lastClickPosition = {local.x, local.y, 0};
  } else if (input && parent) {
    SteerByKeys(*input, *parent);
  }

  const float now = static_cast<float>(engine().time().realTime);
  // After one second 1 - 1 * 0.25 = 0.75 of the bar is left, and after four seconds 0.
  const float progress = 1 - (now - time_start) * DRAIN_PER_SECOND;
  if (progress <= 0) {
    OnWashingComplete.Raise();
    // Deactivation clears isEnable through OnDeactivated, so the completion is not raised again.
    gameObject().SetActive(false);
    return;
  }
  if (engine::Image* bar = img_bar.get()) bar->fillAmount = progress;

  // Only the x comes from the player. The height follows the pet, so the y stored from the pointer
  // has no effect.
  const engine::Vec3 goal{lastClickPosition.x, pet->localPosition.y + HOVER_HEIGHT,
                          lastClickPosition.z};
  // At 60 frames per second about 0.083 of the distance is covered per frame. The upper bound
  // matters for frames longer than 0.2 s, which would otherwise overshoot the goal.
  const float k = std::clamp(engine().time().deltaTime * FOLLOW_RATE, 0.0f, 1.0f);
  engine::Vec3& position = gameObject().localPosition;
  position = position + (goal - position) * k;

  // With the pet at x = 100, a tool at 130 works at 115, which is in range and right of the pet,
  // so false is raised. At 100 it works at 85 and raises true. Contact lasts while the tool's x is
  // strictly between 55 and 175; height plays no part.
  const float wx = position.x - WASH_OFFSET;
  const float petX = pet->localPosition.x;
  if (std::fabs(wx - petX) >= WASH_RANGE) return;
  OnWashing.Raise(wx < petX);
}

}  // namespace game
