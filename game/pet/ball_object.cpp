#include "game/pet/ball_object.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/image.h"

namespace game {

namespace {

// Velocity is kept per forty-fifth of a second, gravity per sixtieth.
constexpr float VELOCITY_RATE = 45;
constexpr float GRAVITY_RATE = 60;
// Constant deceleration along the flight direction, per forty-fifth of a second.
constexpr float FRICTION = 0.05f;
constexpr float WALL_BOUNCE = -0.9f;
constexpr float FLOOR_BOUNCE = -0.8f;

constexpr engine::Color FEVER_COLOR{1, 0.5f, 0.5f, 1};
constexpr engine::Color NORMAL_COLOR{1, 1, 1, 1};

}  // namespace

void BallObject::OnCreated() {
  isEnable = true;
  img = engine::PartLookup(gameObject(), "BallObject").Required<engine::Image>("img");
}

void BallObject::OnActivated() {
  isEnable = true;
}

void BallObject::SetFever(bool isFever) {
  if (engine::Image* image = img.get()) image->color = isFever ? FEVER_COLOR : NORMAL_COLOR;
}

void BallObject::OnPointerDown(const engine::PointerEvent&) {
  OnClick.Raise();
}

void BallObject::OnFrame() {
  if (isEnable) Fly(engine().time().deltaTime);
}

void BallObject::Fly(float t) {
  engine::Vec3& position = gameObject().localPosition;
  const float dx0 = dx;
  const float dy0 = dy;

  const float speed = std::sqrt(dx * dx + dy * dy);
  if (speed > 0.00001f) {
    dx -= (dx / speed) * FRICTION * t * VELOCITY_RATE;
    dy -= (dy / speed) * FRICTION * t * VELOCITY_RATE;
  }
  dy += gravity * t * GRAVITY_RATE;

  // The move uses the velocity the frame started with; the bounces act on the new one.
  const float x = position.x + dx0 * t * VELOCITY_RATE;
  const float y = position.y + dy0 * t * VELOCITY_RATE;
  position.x = x;
  position.y = y;

  if (x + RADIUS > rect.x + rect.w && dx > 0) {
    dx *= WALL_BOUNCE;
    OnBallBound.Raise(std::string(BOUND_RIGHT));
  }
  if (x - RADIUS < rect.x && dx < 0) dx *= WALL_BOUNCE;
  if (y + RADIUS > rect.y + rect.h && dy > 0) dy = -dy;
  // The floor line is fixed, not the rectangle's bottom: only a falling ball goes out.
  if (y - RADIUS < FLOOR_Y && dy < 0) {
    dy *= FLOOR_BOUNCE;
    OnBallBound.Raise(std::string(BOUND_BOTTOM));
  }
}

}  // namespace game
