// The 2D physics world (Box2D underneath) as a component on the object whose children are the
// bodies.
//
// Units: bodies live in metres with y up; the world object's own space is in canvas units, with
// `cameraCenter` (metres) at its origin and `pixelsPerMeter` canvas units per metre. A body's
// object is a direct child of the world object; its anchored position (or local position, for
// an object without a rectangle) is written from the body after every step.
//
// The world steps at a fixed rate inside its own per-frame hook, at most kMaxStepsPerFrame
// steps a frame, on scaled game time. Contacts are collected during a step and reported after
// it, when the world is unlocked, so a contact handler may destroy bodies or make joints.
//
// Scene fields: "gravity" [x, y] in m/s² (default [0, -10]; read at every step), "pixelsPerMeter"
// (100), "cameraCenter" [x, y] metres ([0, 0]), "stepsPerSecond" (60). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

class FieldReader;
class RigidBody2D;

// Names a joint made by the world. It reads as gone once the joint was destroyed, by
// DestroyJoint or because one of its bodies went; a stale id is never reused.
struct JointId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: no joint
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(JointId, JointId) = default;
};

// A joint from a point that the code moves (the pointer) to a point on a body.
struct PointJointDef {
  Vec2 bodyAnchor;      // on the body, in the body's local space (metres)
  Vec2 target;          // the moving end, in world metres
  float maxLength = 1;  // rope: the distance may shrink to 0 but not grow past this
  // A spring instead of a rope: pulls towards `maxLength` with this frequency (Hz, > 0) and
  // damping ratio; 0 keeps the rope.
  float springFrequency = 0;
  float springDampingRatio = 0.7f;
  bool collideConnected = true;
};

class PhysicsWorld2D : public Component {
 public:
  static constexpr int kMaxStepsPerFrame = 5;

  PhysicsWorld2D();
  ~PhysicsWorld2D() override;

  Vec2 gravity{0, -10};
  float pixelsPerMeter = 100;
  Vec2 cameraCenter;
  float stepsPerSecond = 60;

  void ReadFields(FieldReader& reader);

  // The world of `object`: on the object itself or its nearest ancestor; nullptr if none.
  static PhysicsWorld2D* Of(const GameObject& object);

  // Between world metres and the world object's own space (canvas units).
  Vec2 WorldToLocal(Vec2 meters) const;
  Vec2 LocalToWorld(Vec2 local) const;
  // Between world metres and canvas units, through the world object's transform.
  Vec2 WorldToCanvas(Vec2 meters) const;
  Vec2 CanvasToWorld(Vec2 canvas) const;

  // The topmost body with a collider at `point` (metres), or nullptr. Sensors count.
  RigidBody2D* BodyAt(Vec2 point) const;

  // Joins a new, kinematic anchor at `def.target` to `body`. Returns an empty id when the body
  // has no physics body yet.
  JointId CreatePointJoint(RigidBody2D& body, const PointJointDef& def);
  // Moves the anchor end of a point joint; nothing for a gone joint.
  void SetJointTarget(JointId id, Vec2 target);
  // Destroys the joint and its anchor; nothing for a gone joint.
  void DestroyJoint(JointId id);
  bool JointExists(JointId id) const;
  int jointCount() const;

  // Advances the world by `seconds` in fixed steps (the frame hook calls it with the frame's
  // scaled time); leftover time waits for the next call.
  void Advance(double seconds);

  // True only inside a step (never while game code runs, since contacts come after it).
  bool locked() const;

  // For RigidBody2D: the Box2D world, created with the component.
  b2World& world() { return *world_; }

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  class ContactQueue;
  class JointListener;
  struct JointSlot {
    b2Joint* joint = nullptr;
    b2Body* anchor = nullptr;
    std::uint32_t generation = 1;
  };

  void Step();
  void SyncBodies();
  void DeliverContacts();
  JointSlot* Slot(JointId id);
  const JointSlot* Slot(JointId id) const;
  void ForgetJoint(b2Joint* joint);
  void DestroyOrphanAnchors();

  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactQueue> contacts_;
  std::unique_ptr<JointListener> jointListener_;
  std::vector<JointSlot> joints_;
  std::vector<b2Body*> orphanAnchors_;
  b2Body* destroyingAnchor_ = nullptr;
  double pending_ = 0;
};

}  // namespace engine
