/*
 * Builds a Box2D body from a component's fields and the colliders beside it, and converts between
 * the two sides' units. Activation, or an earlier EnsureBody, leads to CreateBody; deactivation or
 * destruction leads to DestroyBody. In between, the world calls SyncToObject after stepping, while
 * the accessors read and change the body directly. Box2D works in metres and radians, the object
 * in canvas units and degrees. Fields and colliders are read only at creation, so later changes to
 * them take effect when the body is next made.
 */
#include "engine/physics/rigid_body.h"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "engine/io/component_registry.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Degrees per radian, about 57.3: multiply to get degrees, divide to get radians.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

void ReadShape(FieldReader& reader, ColliderShape& shape) {
  reader.Read("offset", shape.offset);
  reader.Read("density", shape.density);
  reader.Read("friction", shape.friction);
  reader.Read("restitution", shape.restitution);
  reader.Read("isTrigger", shape.isTrigger);
  if (!(shape.density >= 0)) reader.Error("density must not be negative");
}

b2FixtureDef FixtureFor(const ColliderShape& shape, const b2Shape& geometry) {
  b2FixtureDef def;
  // The definition only points at `geometry`, which must outlive the CreateFixture call; Box2D
  // clones the shape there, so a local in the caller is enough.
  def.shape = &geometry;
  def.density = shape.density;
  def.friction = shape.friction;
  def.restitution = shape.restitution;
  def.isSensor = shape.isTrigger;
  return def;
}

// The object's rectangle in metres (zero without a RectTransform).
Vec2 RectSizeInMeters(const GameObject& object, const PhysicsWorld2D& world) {
  const auto* rect = object.GetComponent<RectTransform>();
  if (!rect) return {};
  const Vec2 size = rect->size();
  // A negative scale mirrors the object but must not give a negative size: 200 units at scale -0.5
  // and 100 units per metre make 1 m.
  return {size.x * std::abs(object.localScale.x) / world.pixelsPerMeter,
          size.y * std::abs(object.localScale.y) / world.pixelsPerMeter};
}

b2Vec2 ToB2(Vec2 v) {
  return b2Vec2(v.x, v.y);
}
Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

}  // namespace

void BoxCollider2D::ReadFields(FieldReader& reader) {
  reader.Read("size", size);
  // Zero is allowed, since it selects the rectangle's size in CreateBody.
  if (!(size.x >= 0 && size.y >= 0)) reader.Error("size must not be negative");
  ReadShape(reader, shape);
}

void CircleCollider2D::ReadFields(FieldReader& reader) {
  reader.Read("radius", radius);
  if (!(radius >= 0)) reader.Error("radius must not be negative");
  ReadShape(reader, shape);
}

RigidBody2D::~RigidBody2D() {
  // Does nothing if deactivation has already removed the body.
  DestroyBody();
}

void RigidBody2D::ReadFields(FieldReader& reader) {
  reader.ReadEnum("bodyType", bodyType,
                  {{"Dynamic", BodyType::Dynamic},
                   {"Kinematic", BodyType::Kinematic},
                   {"Static", BodyType::Static}});
  reader.Read("gravityScale", gravityScale);
  reader.Read("linearDamping", linearDamping);
  reader.Read("angularDamping", angularDamping);
  reader.Read("fixedRotation", fixedRotation);
}

void RigidBody2D::OnActivated() {
  CreateBody();
}

void RigidBody2D::OnDeactivated() {
  DestroyBody();
}

void RigidBody2D::EnsureBody() {
  // A body made here is kept: when OnActivated follows, CreateBody finds it and returns.
  if (gameObject().activeInHierarchy()) CreateBody();
}

void RigidBody2D::CreateBody() {
  if (body_) return;
  PhysicsWorld2D* world = PhysicsWorld2D::Of(gameObject());
  if (!world || world->world().IsLocked()) return;
  // Remembers the world that made the body, because the body has to be destroyed in that one even
  // if the object's parent changes.
  world_ = world->ref<PhysicsWorld2D>();

  GameObject& object = gameObject();
  // Has to come before `localPosition` is read for the body's start position.
  RectTransform::SyncLocalPosition(object);
  b2BodyDef def;
  def.type = bodyType == BodyType::Static      ? b2_staticBody
             : bodyType == BodyType::Kinematic ? b2_kinematicBody
                                               : b2_dynamicBody;
  def.position = ToB2(world->LocalToWorld({object.localPosition.x, object.localPosition.y}));
  def.angle = object.localRotation / kDegrees;
  def.gravityScale = gravityScale;
  def.linearDamping = linearDamping;
  def.angularDamping = angularDamping;
  def.fixedRotation = fixedRotation;
  // Lets the world get from a Box2D body back to this component, in contacts, picking and syncing.
  // The address stays valid because the destructor destroys the body.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = world->world().CreateBody(&def);

  const Vec2 rectSize = RectSizeInMeters(object, *world);
  bool any = false;
  for (const auto& c : object.components()) {
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(c.get())) {
      // Both sides must be above zero to count; a size of (2, 0) on a 1 by 0.5 m rectangle gives a
      // 1 by 0.5 m box.
      const Vec2 size = box->size.x > 0 && box->size.y > 0 ? box->size : rectSize;
      // Reached without a usable size when the object has no rectangle either; such a collider
      // adds no fixture.
      if (!(size.x > 0 && size.y > 0)) continue;
      b2PolygonShape geometry;
      // SetAsBox takes half extents, so a 1 by 0.5 m box is passed as 0.5 and 0.25.
      geometry.SetAsBox(size.x / 2, size.y / 2, ToB2(box->shape.offset), 0);
      const b2FixtureDef fixture = FixtureFor(box->shape, geometry);
      body_->CreateFixture(&fixture);
      any = true;
    } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(c.get())) {
      // Only the width counts for the default: a rectangle 1 m wide and 3 m high gives a radius of
      // 0.5 m.
      const float radius = circle->radius > 0 ? circle->radius : rectSize.x / 2;
      if (!(radius > 0)) continue;
      b2CircleShape geometry;
      geometry.m_p = ToB2(circle->shape.offset);
      geometry.m_radius = radius;
      const b2FixtureDef fixture = FixtureFor(circle->shape, geometry);
      body_->CreateFixture(&fixture);
      any = true;
    }
  }
  // No collider produced a fixture, so the rectangle becomes a box with default density and
  // friction. Without a rectangle the body exists but touches nothing.
  if (!any && rectSize.x > 0 && rectSize.y > 0) {
    b2PolygonShape geometry;
    geometry.SetAsBox(rectSize.x / 2, rectSize.y / 2);
    const b2FixtureDef fixture = FixtureFor(ColliderShape{}, geometry);
    body_->CreateFixture(&fixture);
  }
}

void RigidBody2D::DestroyBody() {
  if (!body_) return;
  PhysicsWorld2D* world = world_.get();
  // A world that is already gone freed its bodies with it.
  if (world) world->world().DestroyBody(body_);
  body_ = nullptr;
  world_.reset();
}

void RigidBody2D::SyncToObject() {
  PhysicsWorld2D* world = world_.get();
  // Nothing to copy before the body is made or after its world has gone.
  if (!body_ || !world) return;
  GameObject& object = gameObject();
  const Vec2 local = world->WorldToLocal(FromB2(body_->GetPosition()));
  RectTransform::PlaceAt(object, local);
  // Box2D does not wrap the angle, so a body that has turned twice gives 720 degrees, not 0.
  object.localRotation = body_->GetAngle() * kDegrees;
}

Vec2 RigidBody2D::position() const {
  return body_ ? FromB2(body_->GetPosition()) : Vec2{};
}

float RigidBody2D::rotation() const {
  return body_ ? body_->GetAngle() * kDegrees : 0;
}

Vec2 RigidBody2D::velocity() const {
  return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2{};
}

float RigidBody2D::mass() const {
  return body_ ? body_->GetMass() : 0;
}

void RigidBody2D::SetVelocity(Vec2 metersPerSecond) {
  // Box2D ignores this for static bodies and wakes the body for a nonzero velocity.
  if (body_) body_->SetLinearVelocity(ToB2(metersPerSecond));
}

void RigidBody2D::SetPosition(Vec2 meters) {
  // Box2D refuses to move a body during a step. The current angle is passed back in, so only the
  // position changes.
  if (body_ && world_ && !world_->world().IsLocked())
    body_->SetTransform(ToB2(meters), body_->GetAngle());
}

void RigidBody2D::AddImpulse(Vec2 impulse) {
  if (body_) body_->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void RigidBody2D::AddAngularImpulse(float impulse) {
  // Has no effect on a body with fixed rotation or one that is not dynamic.
  if (body_) body_->ApplyAngularImpulse(impulse, true);
}

Vec2 RigidBody2D::WorldToLocalPoint(Vec2 world) const {
  // Without a body the point comes back unchanged, as if the local space were the world's;
  // LocalToWorldPoint does the same, so the two stay inverse.
  return body_ ? FromB2(body_->GetLocalPoint(ToB2(world))) : world;
}

Vec2 RigidBody2D::LocalToWorldPoint(Vec2 local) const {
  return body_ ? FromB2(body_->GetWorldPoint(ToB2(local))) : local;
}

}  // namespace engine
