// A 2D physics body on a child of a PhysicsWorld2D object, with the colliders on the same
// object (a box the size of the object's rectangle when it has none).
//
// The body is made when the object becomes active (at the object's position and rotation)
// and destroyed when it goes inactive or is destroyed; the joints on it go with it. While it
// exists, the world writes its position and rotation into the object after every step.
//
// Scene fields: "bodyType" ("Dynamic", "Kinematic", "Static"; default "Dynamic"),
// "gravityScale" (1), "linearDamping" (0), "angularDamping" (0.05), "fixedRotation" (false).
// Colliders: "BoxCollider2D" with "size" [w, h] metres (default: the rectangle's size), and
// "CircleCollider2D" with "radius" metres (default: half the rectangle's width); both take
// "offset" [x, y] metres, "density" (1), "friction" (0.3), "restitution" (0), "isTrigger".
// Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class b2Body;

namespace engine {

class FieldReader;
class PhysicsWorld2D;

enum class BodyType { Dynamic, Kinematic, Static };

struct ColliderShape {
  Vec2 offset;
  float density = 1;
  float friction = 0.3f;
  float restitution = 0;
  bool isTrigger = false;
};

class BoxCollider2D : public Component {
 public:
  ColliderShape shape;
  Vec2 size;  // metres; zero: the object's rectangle
  void ReadFields(FieldReader& reader);
};

class CircleCollider2D : public Component {
 public:
  ColliderShape shape;
  float radius = 0;  // metres; zero: half the rectangle's width
  void ReadFields(FieldReader& reader);
};

class RigidBody2D : public Component {
 public:
  ~RigidBody2D() override;

  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool fixedRotation = false;

  void ReadFields(FieldReader& reader);

  bool hasBody() const { return body_ != nullptr; }
  // Makes the body now if the object is active under a world and has none yet (a component
  // activated before this one may need it); nothing otherwise.
  void EnsureBody();
  // Metres and degrees in the world; zero without a body.
  Vec2 position() const;
  float rotation() const;
  Vec2 velocity() const;
  float mass() const;  // kg; zero without a body or for a static one
  void SetVelocity(Vec2 metersPerSecond);
  // Moves the body (and its object at the next step).
  void SetPosition(Vec2 meters);

  // An impulse at the centre of mass (kg·m/s), waking the body; nothing without a body.
  void AddImpulse(Vec2 impulse);
  // An angular impulse (kg·m²/s, radians), waking the body; nothing without a body.
  void AddAngularImpulse(float impulse);

  // Between world metres and the body's local space (metres).
  Vec2 WorldToLocalPoint(Vec2 world) const;
  Vec2 LocalToWorldPoint(Vec2 local) const;

  // Raised after a world step for each contact that began during it; the argument is the other
  // body (nullptr when it has gone). Handlers may destroy either body.
  Event<RigidBody2D*> OnContactBegin;

  PhysicsWorld2D* world() const { return world_.get(); }
  b2Body* body() const { return body_; }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  friend class PhysicsWorld2D;

  void CreateBody();
  void DestroyBody();
  // Writes the body's position and rotation into the object.
  void SyncToObject();

  Ref<PhysicsWorld2D> world_;
  b2Body* body_ = nullptr;
};

}  // namespace engine
