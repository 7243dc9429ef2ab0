/*
 * A press finds the body under the pointer and ties it to the pointer with a point joint, whose
 * target then follows the pointer each frame until it is let go. Grab and Release are the two ends
 * of that path, and between them the joint, the body and the grip point belong together. The
 * virtual JointDef is the one place where the rope and the spring part ways.
 */
#include "game/pet/rigidbody_drag.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/physics/line_renderer.h"
#include "engine/physics/rigid_body.h"

namespace game {

namespace {

constexpr float kLineWidth = 0.02f;  // metres

// The test is written as a negated "above 0" so that NaN is refused along with zero and negative
// values. It runs only when Read returns true.
void ReadMaxDistance(engine::FieldReader& reader, float& out) {
  if (reader.Read("jointMaxDistance", out) && !(out > 0)) {
    reader.Error("jointMaxDistance must be above 0");
  }
}

}  // namespace

void RigidbodyDrag::ReadFields(engine::FieldReader& reader) {
  ReadMaxDistance(reader, jointMaxDistance);
}

void RigidbodyDragSpring::ReadFields(engine::FieldReader& reader) {
  ReadMaxDistance(reader, jointMaxDistance);
  if (reader.Read("springFrequency", springFrequency) && !(springFrequency > 0)) {
    reader.Error("springFrequency must be above 0");
  }
  reader.Read("springDampingRatio", springDampingRatio);
}

engine::PointJointDef RigidbodyDragBase::JointDef() const {
  engine::PointJointDef def;
  def.maxLength = jointMaxDistance;
  return def;
}

// Builds on the base definition so that the maximum length is set for the spring as well.
engine::PointJointDef RigidbodyDragSpring::JointDef() const {
  engine::PointJointDef def = RigidbodyDragBase::JointDef();
  def.springFrequency = springFrequency;
  def.springDampingRatio = springDampingRatio;
  return def;
}

bool RigidbodyDragBase::dragging() const {
  const engine::PhysicsWorld2D* world = engine::PhysicsWorld2D::Of(gameObject());
  return world && world->JointExists(joint_);
}

void RigidbodyDragBase::OnFirstFrame() {
  // The data may style its own line; without one the drag makes a plain one.
  engine::LineRenderer2D* line =
      engine::PartLookup(gameObject(), "RigidbodyDrag").Optional<engine::LineRenderer2D>("").get();
  if (!line) line = gameObject().AddComponent<engine::LineRenderer2D>();
  const engine::PhysicsWorld2D* world = engine::PhysicsWorld2D::Of(gameObject());
  line->width = kLineWidth * (world ? world->pixelsPerMeter : 100);
  line->color = {1, 1, 1, 1};
  line->visible = false;
  lineRenderer = line->ref<engine::LineRenderer2D>();
}

void RigidbodyDragBase::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  engine::PhysicsWorld2D* world = engine::PhysicsWorld2D::Of(gameObject());
  if (!input || !world) return;
  // The dragged body may have been destroyed since the last frame; its joint went with it.
  if (joint_ && !world->JointExists(joint_)) Release();

  const engine::Vec2 pointer = world->CanvasToWorld(input->pointerPosition());
  if (input->pointerDown()) {
    // A press while dragging (a second touch, or a lost release) starts over.
    Release();
    // Needs the Release before it: Grab overwrites joint_, and the id of a joint still alive would
    // be lost.
    Grab(*world, pointer);
  }
  // Also the way out after a press on empty space, where Grab finds no body and leaves joint_
  // empty.
  if (!joint_) return;
  if (input->pointerHeld()) {
    world->SetJointTarget(joint_, pointer);
    DrawLine(*world, pointer);
  } else {
    Release();
  }
}

void RigidbodyDragBase::OnDeactivated() {
  Release();
}

void RigidbodyDragBase::Grab(engine::PhysicsWorld2D& world, engine::Vec2 point) {
  engine::RigidBody2D* body = world.BodyAt(point);
  if (!body) return;
  engine::PointJointDef def = JointDef();
  // Kept in the body's own space, so the line's start stays on the same spot while the body moves
  // and turns.
  grip_ = body->WorldToLocalPoint(point);
  def.bodyAnchor = grip_;
  def.target = point;
  joint_ = world.CreatePointJoint(*body, def);
  // On failure body_ stays empty, so DrawLine has nothing to draw from.
  if (!joint_) return;
  body_ = body->ref<engine::RigidBody2D>();
  DrawLine(world, point);
}

// Also runs when nothing is dragged, on deactivation and before each grab. Without a world the
// component's own state is still cleared.
void RigidbodyDragBase::Release() {
  if (engine::PhysicsWorld2D* world = engine::PhysicsWorld2D::Of(gameObject()))
    world->DestroyJoint(joint_);
  joint_ = {};
  body_.reset();
  if (engine::LineRenderer2D* line = lineRenderer.get()) line->visible = false;
}

void RigidbodyDragBase::DrawLine(engine::PhysicsWorld2D& world, engine::Vec2 pointer) {
  engine::LineRenderer2D* line = lineRenderer.get();
  engine::RigidBody2D* body = body_.get();
  if (!line || !body) return;
  line->SetPoints(world.WorldToCanvas(body->LocalToWorldPoint(grip_)),
                  world.WorldToCanvas(pointer));
  line->visible = true;
}

}  // namespace game
