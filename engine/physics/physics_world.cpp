/*
 * Steps a Box2D world at a fixed rate, copies the results into game objects and then reports new
 * contacts. Each frame feeds its time to Advance, which runs whole steps, then syncs the bodies,
 * then raises the contact events, so handlers run with the world unlocked and the objects already
 * placed. Point joints hang a body on an invisible kinematic anchor body; their ids carry a slot
 * index and a generation. When Box2D drops a joint by itself, the listener frees the slot and
 * queues the anchor, which is destroyed before the next step.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// Solver passes per step: more make contacts and joints stiffer, at a higher cost.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// The pointer is written by RigidBody2D::CreateBody. Joint anchors leave it at zero, so they have
// no owner and yield nullptr.
RigidBody2D* OwnerOf(b2Body* body) {
  return body ? reinterpret_cast<RigidBody2D*>(body->GetUserData().pointer) : nullptr;
}

}  // namespace

// Collects the contacts that begin during a step; they are delivered after it, because Box2D
// forbids changing the world from inside its callbacks.
class PhysicsWorld2D::ContactQueue : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override {
    RigidBody2D* a = OwnerOf(contact->GetFixtureA()->GetBody());
    RigidBody2D* b = OwnerOf(contact->GetFixtureB()->GetBody());
    if (!a || !b) return;
    // Refs, not raw pointers: a handler for an earlier pair may destroy a body that a later pair
    // still names.
    pairs.emplace_back(a->ref<RigidBody2D>(), b->ref<RigidBody2D>());
  }
  std::vector<std::pair<Ref<RigidBody2D>, Ref<RigidBody2D>>> pairs;
};

// Hears about joints that Box2D destroys with their body, so their ids read as gone.
class PhysicsWorld2D::JointListener : public b2DestructionListener {
 public:
  explicit JointListener(PhysicsWorld2D& owner) : owner_(owner) {}
  void SayGoodbye(b2Joint* joint) override { owner_.ForgetJoint(joint); }
  // The base class declares this pure virtual, so it needs a body even though fixtures are not
  // tracked.
  void SayGoodbye(b2Fixture*) override {}

 private:
  PhysicsWorld2D& owner_;
};

// `gravity` is declared before `world_`, so its default is already set when the world is built
// from it. Box2D keeps plain pointers to the listeners; the component owns them.
PhysicsWorld2D::PhysicsWorld2D()
    : world_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))),
      contacts_(std::make_unique<ContactQueue>()),
      jointListener_(std::make_unique<JointListener>(*this)) {
  world_->SetContactListener(contacts_.get());
  world_->SetDestructionListener(jointListener_.get());
}

PhysicsWorld2D::~PhysicsWorld2D() {
  // Bodies normally go first (their objects are children); whatever is left goes with the
  // world, without calling back into a half-destroyed component.
  if (world_) {
    // The listeners are declared after `world_` and are therefore destroyed before it, so the
    // world must not keep pointers to them.
    world_->SetDestructionListener(nullptr);
    world_->SetContactListener(nullptr);
  }
}

void PhysicsWorld2D::ReadFields(FieldReader& reader) {
  reader.Read("gravity", gravity);
  // LocalToWorld divides by this value, so zero is an error; the negated test catches NaN as well.
  if (reader.Read("pixelsPerMeter", pixelsPerMeter) && !(pixelsPerMeter > 0)) {
    reader.Error("pixelsPerMeter must be above 0");
  }
  reader.Read("cameraCenter", cameraCenter);
  if (reader.Read("stepsPerSecond", stepsPerSecond) &&
      !(stepsPerSecond >= 1 && stepsPerSecond <= 1000)) {
    reader.Error("stepsPerSecond must be within 1..1000");
  }
}

PhysicsWorld2D* PhysicsWorld2D::Of(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (auto* world = o->GetComponent<PhysicsWorld2D>()) return world;
  }
  return nullptr;
}

// With the camera at (1, 2) and 100 units per metre, (3, 2.5) becomes (200, 50); LocalToWorld
// reverses it exactly in that order: divide, then add the camera.
Vec2 PhysicsWorld2D::WorldToLocal(Vec2 meters) const {
  return (meters - cameraCenter) * pixelsPerMeter;
}

Vec2 PhysicsWorld2D::LocalToWorld(Vec2 local) const {
  return local * (1.0f / pixelsPerMeter) + cameraCenter;
}

Vec2 PhysicsWorld2D::WorldToCanvas(Vec2 meters) const {
  return gameObject().LocalToWorld(WorldToLocal(meters));
}

Vec2 PhysicsWorld2D::CanvasToWorld(Vec2 canvas) const {
  return LocalToWorld(gameObject().WorldToLocal(canvas));
}

RigidBody2D* PhysicsWorld2D::BodyAt(Vec2 point) const {
  struct Query : b2QueryCallback {
    b2Vec2 point;
    b2Body* hit = nullptr;
    bool ReportFixture(b2Fixture* fixture) override {
      // The query matches bounding boxes, which can cover more than the shape, so the shape itself
      // is tested. Returning true continues the search, false ends it.
      if (!fixture->TestPoint(point)) return true;
      hit = fixture->GetBody();
      return false;
    }
  } query;
  query.point = b2Vec2(point.x, point.y);
  b2AABB box;
  const b2Vec2 tiny(b2_linearSlop, b2_linearSlop);
  box.lowerBound = query.point - tiny;
  box.upperBound = query.point + tiny;
  world_->QueryAABB(&query, box);
  return OwnerOf(query.hit);
}

JointId PhysicsWorld2D::CreatePointJoint(RigidBody2D& body, const PointJointDef& def) {
  b2Body* target = body.body();
  // Box2D does not allow bodies or joints to be created during a step.
  if (!target || world_->IsLocked()) return {};
  b2BodyDef anchorDef;
  // Kinematic, so the pull of the joint never moves the anchor; only SetJointTarget does.
  anchorDef.type = b2_kinematicBody;
  anchorDef.position = b2Vec2(def.target.x, def.target.y);
  b2Body* anchor = world_->CreateBody(&anchorDef);

  b2DistanceJointDef joint;
  const b2Vec2 onBody = target->GetWorldPoint(b2Vec2(def.bodyAnchor.x, def.bodyAnchor.y));
  // The anchor is body A and the dragged body is body B; SetJointTarget relies on this order to
  // wake the right one.
  joint.Initialize(anchor, target, anchor->GetPosition(), onBody);
  joint.collideConnected = def.collideConnected;
  // Initialize sets all three lengths to the current distance; the limits are set after it.
  const float length = std::max(def.maxLength, b2_linearSlop);
  // With maxLength 2, a rope leaves the distance free between about 0 and 2 m and stops it there.
  // A spring pulls towards 2 m from either side and has no practical upper limit.
  joint.minLength = 0;
  if (def.springFrequency > 0) {
    joint.length = length;
    joint.maxLength = b2_maxFloat;
    // Converts frequency and damping ratio using the bodies' masses; the kinematic anchor has
    // none, so the mass of `target` sets the stiffness.
    b2LinearStiffness(joint.stiffness, joint.damping, def.springFrequency, def.springDampingRatio,
                      anchor, target);
  } else {
    joint.length = length;
    joint.maxLength = length;
    joint.stiffness = 0;
    joint.damping = 0;
  }

  // Takes the first free slot. If slot 0 was freed once, the new id is {0, 2}, and an old {0, 1}
  // no longer matches.
  std::size_t index = 0;
  while (index < joints_.size() && joints_[index].joint)
    ++index;
  if (index == joints_.size()) joints_.emplace_back();
  // Taken after emplace_back, which may move the slots in memory.
  JointSlot& slot = joints_[index];
  slot.joint = world_->CreateJoint(&joint);
  slot.anchor = anchor;
  return {static_cast<std::uint32_t>(index), slot.generation};
}

PhysicsWorld2D::JointSlot* PhysicsWorld2D::Slot(JointId id) {
  return const_cast<JointSlot*>(std::as_const(*this).Slot(id));
}

const PhysicsWorld2D::JointSlot* PhysicsWorld2D::Slot(JointId id) const {
  // An empty id has generation 0, while slots start at 1, so it can never match one.
  if (!id || id.index >= joints_.size()) return nullptr;
  const JointSlot& slot = joints_[id.index];
  return slot.joint && slot.generation == id.generation ? &slot : nullptr;
}

void PhysicsWorld2D::SetJointTarget(JointId id, Vec2 target) {
  JointSlot* slot = Slot(id);
  if (!slot || world_->IsLocked()) return;
  slot->anchor->SetTransform(b2Vec2(target.x, target.y), 0);
  // Moving the anchor by its transform does not wake the joined body, and a sleeping body would
  // not follow.
  slot->joint->GetBodyB()->SetAwake(true);
}

void PhysicsWorld2D::DestroyJoint(JointId id) {
  JointSlot* slot = Slot(id);
  if (!slot || world_->IsLocked()) return;
  // Destroying the anchor takes its joint with it; the listener frees the slot.
  destroyingAnchor_ = slot->anchor;
  // Box2D calls SayGoodbye for the joint during this call, which leads to ForgetJoint.
  // `destroyingAnchor_` keeps it from queueing this same anchor, which would then be destroyed
  // twice.
  world_->DestroyBody(destroyingAnchor_);
  destroyingAnchor_ = nullptr;
}

bool PhysicsWorld2D::JointExists(JointId id) const {
  return Slot(id) != nullptr;
}

int PhysicsWorld2D::jointCount() const {
  return static_cast<int>(std::count_if(joints_.begin(), joints_.end(),
                                        [](const JointSlot& s) { return s.joint != nullptr; }));
}

void PhysicsWorld2D::ForgetJoint(b2Joint* joint) {
  for (JointSlot& slot : joints_) {
    if (slot.joint != joint) continue;
    // The joint went with the dragged body: its anchor has nothing left to hold. Box2D is in
    // the middle of destroying a body here and may not destroy another, so the anchor goes
    // before the next step.
    if (slot.anchor && slot.anchor != destroyingAnchor_) orphanAnchors_.push_back(slot.anchor);
    slot.joint = nullptr;
    slot.anchor = nullptr;
    // Ids handed out for the old joint stop matching from here on, even after the slot is reused.
    ++slot.generation;
    return;
  }
}

void PhysicsWorld2D::Advance(double seconds) {
  if (!(seconds > 0)) return;
  const double step = 1.0 / stepsPerSecond;
  // At 60 steps per second a frame of 0.5 s is cut to 5/60 s: five steps run and the rest is
  // dropped, so a slow frame cannot pile up work for later ones.
  pending_ = std::min(pending_ + seconds, step * kMaxStepsPerFrame);
  bool stepped = false;
  // A hair of tolerance, so 60 frames of 1/60 s make 60 steps despite rounding.
  while (pending_ + 1e-9 >= step) {
    pending_ -= step;
    Step();
    stepped = true;
  }
  // The tolerance can let the last step take slightly more than was pending.
  if (pending_ < 0) pending_ = 0;
  if (!stepped) return;
  // Sync comes first so that handlers see the objects where the steps left them; both run once per
  // call, however many steps were made.
  SyncBodies();
  DeliverContacts();
}

void PhysicsWorld2D::Step() {
  // The world is unlocked between steps, so bodies may be destroyed here.
  DestroyOrphanAnchors();
  world_->SetGravity(b2Vec2(gravity.x, gravity.y));
  world_->Step(static_cast<float>(1.0 / stepsPerSecond), kVelocityIterations, kPositionIterations);
}

void PhysicsWorld2D::DestroyOrphanAnchors() {
  // The joints of these anchors are already gone, so destroying them does not lead back into
  // ForgetJoint.
  for (b2Body* anchor : orphanAnchors_)
    world_->DestroyBody(anchor);
  orphanAnchors_.clear();
}

void PhysicsWorld2D::SyncBodies() {
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    // Static bodies are not moved by the simulation, so their objects keep their place.
    if (b->GetType() == b2_staticBody) continue;
    if (RigidBody2D* owner = OwnerOf(b)) owner->SyncToObject();
  }
}

void PhysicsWorld2D::DeliverContacts() {
  // The list is taken out first, so contacts queued while handlers run go into a fresh one and
  // cannot disturb this loop.
  auto pairs = std::move(contacts_->pairs);
  contacts_->pairs.clear();
  for (auto& [a, b] : pairs) {
    if (RigidBody2D* body = a.get()) body->OnContactBegin.Raise(b.get());
    // Looked up again, because the handler of `a` may just have destroyed `b`; a body that is gone
    // gets no event, and its partner receives nullptr.
    if (RigidBody2D* body = b.get()) body->OnContactBegin.Raise(a.get());
  }
}

bool PhysicsWorld2D::locked() const {
  return world_->IsLocked();
}

void PhysicsWorld2D::OnFrame() {
  Advance(engine().time().deltaTime);
}

void PhysicsWorld2D::OnDestroyed() {
  // Anchors queued since the last step would otherwise wait for a step that does not come.
  DestroyOrphanAnchors();
}

}  // namespace engine
