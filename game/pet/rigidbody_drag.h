// Dragging physics bodies with the pointer: a press on a body joins it to the pointer, the
// joint's free end follows the pointer while it is held, and the release lets go. A line is
// drawn from the grip on the body to the pointer while dragging.
//
// RigidbodyDrag holds the body on a rope (it may come closer than `jointMaxDistance`, never
// further); RigidbodyDragSpring pulls it on a spring towards that distance.
//
// Scene data: "RigidbodyDrag" with "jointMaxDistance" (metres, default 1);
// "RigidbodyDragSpring" with "jointMaxDistance" (1), "springFrequency" (Hz, 1),
// "springDampingRatio" (0.7). The object must be under a PhysicsWorld2D object (or carry it)
// and under a canvas for the line to show.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {
class FieldReader;
class LineRenderer2D;
class RigidBody2D;
}  // namespace engine

namespace game {

// What both drags share; they differ only in the joint they make.
class RigidbodyDragBase : public engine::Component {
 public:
  float jointMaxDistance = 1;
  engine::Ref<engine::LineRenderer2D> lineRenderer;

  // The joint being dragged; empty when none (also once the dragged body went).
  engine::JointId joint() const { return joint_; }
  bool dragging() const;

 protected:
  virtual engine::PointJointDef JointDef() const;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDeactivated() override;

 private:
  void Grab(engine::PhysicsWorld2D& world, engine::Vec2 point);
  void Release();
  void DrawLine(engine::PhysicsWorld2D& world, engine::Vec2 pointer);

  engine::JointId joint_;
  engine::Ref<engine::RigidBody2D> body_;
  engine::Vec2 grip_;  // on the body, in its local space
};

class RigidbodyDrag : public RigidbodyDragBase {
 public:
  void ReadFields(engine::FieldReader& reader);
  engine::JointId distanceJoint() const { return joint(); }
};

class RigidbodyDragSpring : public RigidbodyDragBase {
 public:
  float springFrequency = 1;
  float springDampingRatio = 0.7f;

  void ReadFields(engine::FieldReader& reader);
  engine::JointId springJoint() const { return joint(); }

 protected:
  engine::PointJointDef JointDef() const override;
};

}  // namespace game
