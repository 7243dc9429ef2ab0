/*
 * Gives a physics body an optional random launch, plays a sound on contact and destroys its object
 * when the hit points run out. Activation subscribes to the body's contacts and then applies the
 * kicks; deactivation drops the subscription. Contacts cost no hit points: those change only
 * through ApplyDamage.
 */
#include "game/pet/destructable_rigid_body.h"

#include <algorithm>
#include <limits>

#include "engine/audio/one_shot_sound.h"
#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/physics/rigid_body.h"

namespace game {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

engine::Vec2 WorldPositionOf(const engine::GameObject& object) {
  const engine::Vec3 p = object.WorldPosition();
  return {p.x, p.y};
}

}  // namespace

void DestructableRigidBody::ReadFields(engine::FieldReader& reader) {
  reader.Read("damage", damage);
  reader.Read("acDestroyed", acDestroyed);
  reader.Read("isRand", isRand);
  reader.Read("randMin", randMin);
  reader.Read("randMax", randMax);
  reader.Read("isRandTorque", isRandTorque);
  reader.Read("torque", torque);
  reader.Read("torqueMin", torqueMin);
  reader.Read("torqueMax", torqueMax);
  reader.Read("acBounce", acBounce);
  reader.Read("scriptedBounce", scriptedBounce);
}

void DestructableRigidBody::OnCreated() {
  rb = engine::PartLookup(gameObject(), "DestructableRigidBody").Required<engine::RigidBody2D>("");
}

// Runs on each activation, so an object that is switched off and on again is launched again.
void DestructableRigidBody::OnActivated() {
  engine::RigidBody2D* body = rb.get();
  if (!body) return;
  _connections.Add(body->OnContactBegin.Add(this, &DestructableRigidBody::OnContact));
  // The impulses below need a body to act on. If none can be made, the contact handler stays
  // subscribed but there is no launch.
  body->EnsureBody();
  if (!body->hasBody()) return;
  engine::Random* random = engine::CurrentService<engine::Random>();
  if (!random) return;
  if (isRand) {
    body->AddImpulse({random->Range(randMin.x, randMax.x), random->Range(randMin.y, randMax.y)});
  }
  if (isRandTorque) {
    // With the defaults, -5 to 5 times 10 gives -50 to 50, which the conversion turns into about
    // -0.87 to 0.87.
    body->AddAngularImpulse(random->Range(torqueMin, torqueMax) * torque * kDegreesToRadians);
  }
}

void DestructableRigidBody::OnDeactivated() {
  _connections.Clear();
}

void DestructableRigidBody::ApplyDamage(int damageAmount) {
  if (destroyed_) return;
  // Wide arithmetic: a huge hit must not wrap the hit points round to a large positive number.
  const long long left = static_cast<long long>(damage) - damageAmount;
  damage = static_cast<int>(std::max<long long>(left, std::numeric_limits<int>::min()));
  if (damage > 0) return;
  destroyed_ = true;
  engine().Destroy(&gameObject());
  // The object lasts until the end of the frame, so its position can still be read here.
  if (!acDestroyed.empty())
    engine::PlayClipAtPoint(engine(), acDestroyed, WorldPositionOf(gameObject()));
}

void DestructableRigidBody::OnContact(engine::RigidBody2D*) {
  if (scriptedBounce && !acBounce.empty())
    engine::PlayClipAtPoint(engine(), acBounce, WorldPositionOf(gameObject()));
}

}  // namespace game
