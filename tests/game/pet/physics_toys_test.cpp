/*
 * Puts breakable toys into a world without gravity and checks how they take damage, how they are
 * launched at random, and how a pointer drags them. A toy is built detached and attached last, so
 * the fields a test sets are in place when it goes live. Each pointer helper feeds one input event
 * and then runs one frame, in which the drag component answers it. The drag tests run once per
 * drag type and judge the result by the world's joints and the visibility of the line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/physics/line_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/pet/destructable_rigid_body.h"
#include "game/pet/rigidbody_drag.h"
#include "tests/game/scene_fixture.h"

namespace game {
namespace {

using engine::Vec2;

// A world on a plain object at the canvas origin (so canvas units are world centimetres), no
// gravity, with the game's components and an Input to press with.
class ToysTest : public testing::SceneTest {
 protected:
  ToysTest() {
    InstallServices();
    worldObject = engine.CreateObject("world");
    world = worldObject->AddComponent<engine::PhysicsWorld2D>();
    world->gravity = {0, 0};
  }

  // A 1 m box at canvas `at`, with the extra component T made as the scene loader would
  // (fields set before the object goes live).
  DestructableRigidBody* MakeToy(Vec2 at,
                                 const std::function<void(DestructableRigidBody&)>& setup = {}) {
    // The detached object is owned here until Attach takes it over. The object itself does not
    // move in memory, so the returned pointer stays good until the toy is destroyed.
    auto object = engine.CreateDetached("toy");
    object->localPosition = {at.x, at.y, 0};
    // The box is sized in metres while `at` is in canvas units, so one side spans 100 of them.
    object->AddComponent<engine::BoxCollider2D>()->size = {1, 1};
    object->AddComponent<engine::RigidBody2D>();
    auto* toy = object->AddComponent<DestructableRigidBody>();
    if (setup) setup(*toy);
    engine.Attach(std::move(object), worldObject);
    return toy;
  }

  void Press(Vec2 at) {
    // The input frame is opened before the event, so that the press belongs to the frame run
    // below.
    input->BeginFrame();
    input->PointerDown(at);
    Frame();
  }
  void MoveHeld(Vec2 to) {
    input->BeginFrame();
    input->PointerMove(to);
    Frame();
  }
  void Release(Vec2 at) {
    input->BeginFrame();
    input->PointerUp(at);
    Frame();
  }

  engine::GameObject* worldObject = nullptr;
  engine::PhysicsWorld2D* world = nullptr;
};

TEST_F(ToysTest, DamageBreaksAToyOnceItsHitPointsRunOut) {
  struct Case {
    const char* what;
    std::vector<int> hits;
    bool broken;
    int left;
  };
  // A toy starts with 5 hit points. Two hits of 3 leave 5 - 3 - 3 = -1. A broken toy ignores
  // further hits, so {5, 2} stays at 0, and the second huge hit is never subtracted, which would
  // overflow the int.
  const Case cases[] = {
      {"5 of 5", {5}, true, 0},
      {"4 of 5", {4}, false, 1},
      {"two hits in one step", {3, 3}, true, -1},
      {"a hit after breaking", {5, 2}, true, 0},
      {"a huge hit", {2147483647, 2147483647}, true, -2147483642},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestructableRigidBody* toy =
        MakeToy({0, 0}, [](DestructableRigidBody& t) { t.acDestroyed = "Sounds/saw"; });
    // A reference that turns false once the object is gone. The raw toy pointer cannot tell, so
    // its fields are read before the frame runs.
    const engine::Ref<engine::GameObject> object = toy->gameObject().ref();
    for (int hit : c.hits)
      toy->ApplyDamage(hit);
    EXPECT_EQ(toy->damage, c.left);
    EXPECT_EQ(toy->destroyed(), c.broken);
    // The crash sounds once, however often a broken toy is hit.
    int crashes = 0;
    // The crash plays on a root object of its own, which lets it outlast the toy.
    for (const auto& root : engine.roots())
      crashes += root->name() == "[OneShot] Sounds/saw" && !root->destroyPending();
    EXPECT_EQ(crashes, c.broken ? 1 : 0);
    Frame();
    EXPECT_EQ(static_cast<bool>(object), !c.broken);
    // A toy that survived is removed so it does not share its place with the next one.
    if (object) engine.Destroy(object.get());
    Frames(120);  // let the crash sounds end and go
  }
}

TEST_F(ToysTest, RandomLaunchStaysWithinItsRanges) {
  for (int i = 0; i < 40; ++i) {
    // Toys stand 2 m apart and are 1 m wide, so none touches its neighbour.
    DestructableRigidBody* toy = MakeToy({i * 200.0f, 0}, [](DestructableRigidBody& t) {
      t.isRand = true;
      t.isRandTorque = true;
    });
    engine::RigidBody2D* body = toy->rb.get();
    ASSERT_TRUE(body && body->hasBody());
    // No frame has run since the launch, so velocity times mass gives back the impulse. The small
    // margins below allow for rounding.
    const Vec2 impulse = body->velocity() * body->mass();
    EXPECT_GE(impulse.x, -50.0f - 1e-3f);
    EXPECT_LE(impulse.x, 70.0f + 1e-3f);
    EXPECT_GE(impulse.y, -200.0f - 1e-3f);
    EXPECT_LE(impulse.y, 80.0f + 1e-3f);
  }
}

// Both drags behave alike towards the pointer; only the joint differs.
template <class Drag>
class DragTest : public ToysTest {
 protected:
  DragTest() {
    drag = worldObject->AddComponent<Drag>();
    Frame();  // the first frame adds the line
    // Looked up after that frame; before it there would be no line to find.
    line = worldObject->GetComponent<engine::LineRenderer2D>();
  }
  Drag* drag = nullptr;
  engine::LineRenderer2D* line = nullptr;
};

using Drags = ::testing::Types<RigidbodyDrag, RigidbodyDragSpring>;
// Puts "Rope" and "Spring" into the test names in place of bare type numbers.
class DragNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, RigidbodyDrag> ? "Rope" : "Spring";
  }
};
TYPED_TEST_SUITE(DragTest, Drags, DragNames);

TYPED_TEST(DragTest, APressOnEmptySpaceMakesNoJointAndNoLine) {
  // The fixture is a template base class, so its members are found only through `this->`.
  this->MakeToy({300, 300});
  ASSERT_NE(this->line, nullptr);
  EXPECT_FALSE(this->line->visible);
  this->Press({-300, -300});
  EXPECT_EQ(this->world->jointCount(), 0);
  EXPECT_FALSE(this->line->visible);
  this->Release({-300, -300});
  EXPECT_EQ(this->world->jointCount(), 0);
}

TYPED_TEST(DragTest, ADraggedBodyFollowsThePointerAndIsLetGo) {
  DestructableRigidBody* toy = this->MakeToy({300, 300});
  // Gripped 20 and 10 units off the centre, which is the local point (0.2, 0.1) in metres. The
  // pointer then goes left 5 units a frame, from 320 to 20, and the toy gets two seconds to
  // settle.
  this->Press({320, 310});
  EXPECT_TRUE(this->drag->dragging());
  EXPECT_TRUE(this->line->visible);
  for (int i = 1; i <= 60; ++i)
    this->MoveHeld({320.0f - i * 5, 310});
  this->Frames(120);
  // The grip point stays near the pointer (rope: within its 1 m; spring: pulled towards it).
  const Vec2 grip = toy->rb->LocalToWorldPoint({0.2f, 0.1f});
  // The pointer rests at (0.2, 3.1) in metres. The limit is the rope's 1 m and a little slack.
  EXPECT_LE((grip - Vec2{0.2f, 3.1f}).Length(), 1.2f);
  EXPECT_LT(toy->rb->position().x, 2.5f);
  this->Release({20, 310});
  EXPECT_FALSE(this->drag->dragging());
  EXPECT_FALSE(this->line->visible);
  EXPECT_EQ(this->world->jointCount(), 0);
}

TYPED_TEST(DragTest, ASecondPressLetsGoOfTheFirstJoint) {
  this->MakeToy({300, 300});
  this->MakeToy({-300, 300});
  this->Press({300, 300});
  const engine::JointId first = this->drag->joint();
  // Pressed again with no release between, so the drag itself has to drop the first joint before
  // it makes another.
  this->Press({-300, 300});
  EXPECT_FALSE(this->world->JointExists(first));
  EXPECT_TRUE(this->drag->dragging());
  EXPECT_EQ(this->world->jointCount(), 1);
}

TYPED_TEST(DragTest, ABodyDestroyedWhileDraggedTakesTheLineAway) {
  DestructableRigidBody* toy = this->MakeToy({300, 300});
  this->Press({300, 300});
  ASSERT_TRUE(this->drag->dragging());
  // Exactly the hit points left, so the toy breaks while it is still held.
  toy->ApplyDamage(toy->damage);
  this->MoveHeld({310, 300});
  // Two frames give the toy time to go and the drag time to notice that its body is missing.
  this->MoveHeld({320, 300});
  EXPECT_FALSE(this->drag->dragging());
  EXPECT_FALSE(this->line->visible);
  EXPECT_EQ(this->world->jointCount(), 0);
}

}  // namespace
}  // namespace game
