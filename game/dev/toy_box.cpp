/*
 * Drops toys from a repeating list into a physics world, damages the toys there and switches
 * between two ways of dragging them. New toys become children of the world object, which is how
 * the hit button finds them later. The rope component's enabled flag is the only record of which
 * drag is in use.
 */
#include "game/dev/toy_box.h"

#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "engine/io/resources.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/pet/destructable_rigid_body.h"
#include "game/pet/rigidbody_drag.h"

namespace game {

namespace {

constexpr float kDropHeight = 420;  // canvas units above the world's centre
constexpr float kDropSpread = 220;

}  // namespace

void ToyBox::OnCreated() {
  engine::PartLookup parts(gameObject(), "ToyBox");
  world = parts.Required<engine::PhysicsWorld2D>("world");
  // Both drags sit on the same object as the world, so they are told apart by type, not by path.
  drag = parts.Required<RigidbodyDrag>("world");
  dragSpring = parts.Required<RigidbodyDragSpring>("world");
  btn_spawn = parts.Required<engine::Button>("ui/btn_spawn");
  btn_hit = parts.Required<engine::Button>("ui/btn_hit");
  btn_joint = parts.Required<engine::Button>("ui/btn_joint");
  tf_joint = parts.Required<engine::Label>("ui/btn_joint/label");
}

void ToyBox::OnActivated() {
  if (auto* b = btn_spawn.get()) _connections.Add(b->OnClick.Add(this, &ToyBox::OnClickSpawn));
  if (auto* b = btn_hit.get()) _connections.Add(b->OnClick.Add(this, &ToyBox::OnClickHit));
  if (auto* b = btn_joint.get()) _connections.Add(b->OnClick.Add(this, &ToyBox::OnClickJoint));
}

void ToyBox::OnDeactivated() {
  _connections.Clear();
}

void ToyBox::OnClickSpawn() {
  engine::PhysicsWorld2D* w = world.get();
  auto* resources = engine().Service<engine::Resources>();
  if (!w || !resources) return;
  // The remainder wraps the count round the list: with three names, counts 2, 3 and 4 would pick
  // entries 2, 0 and 1. The count moves on before the toy is made, so a failed one is not retried
  // on the next click.
  const char* toy = kToys[spawned_++ % std::size(kToys)];
  engine::GameObject* made = resources->Instantiate(toy, &w->gameObject());
  if (!made) return;
  auto* random = engine::CurrentService<engine::Random>();
  // Without a random service the toy drops at the centre.
  const float x = random ? random->Range(-kDropSpread, kDropSpread) : 0.0f;
  // The drop point is in the world object's own coordinates and is converted before it reaches the
  // body.
  if (auto* body = made->GetComponent<engine::RigidBody2D>())
    body->SetPosition(w->LocalToWorld({x, kDropHeight}));
}

void ToyBox::OnClickHit() {
  engine::PhysicsWorld2D* w = world.get();
  if (!w) return;
  for (DestructableRigidBody* toy :
       w->gameObject().GetComponentsInChildren<DestructableRigidBody>())
    toy->ApplyDamage(1);
}

void ToyBox::OnClickJoint() {
  RigidbodyDrag* rope = drag.get();
  RigidbodyDragSpring* spring = dragSpring.get();
  if (!rope || !spring) return;
  // If the rope is enabled, toSpring is true: the rope goes off, the spring on and the label reads
  // "Spring". The next click reverses all three.
  const bool toSpring = rope->enabled();
  rope->SetEnabled(!toSpring);
  spring->SetEnabled(toSpring);
  if (engine::Label* label = tf_joint.get()) label->SetText(toSpring ? "Spring" : "Rope");
}

}  // namespace game
