#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/line_renderer.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

// A world on a plain object (its space is canvas units, 100 per metre, origin at the world's
// centre) with a static floor at y = -2 m.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    GameObject* root = engine.CreateObject("world");
    world = root->AddComponent<PhysicsWorld2D>();
    auto floor = engine.CreateDetached("floor");
    floor->localPosition = {0, -200, 0};
    floor->AddComponent<BoxCollider2D>()->size = {20, 0.5f};
    floor->AddComponent<RigidBody2D>()->bodyType = BodyType::Static;
    engine.Attach(std::move(floor), root);
  }

  // A 1 m box at `canvas` (the body is made as the object is attached).
  RigidBody2D* MakeBox(const char* name, Vec2 canvas) {
    auto detached = engine.CreateDetached(name);
    detached->localPosition = {canvas.x, canvas.y, 0};
    detached->AddComponent<BoxCollider2D>()->size = {1, 1};
    auto* body = detached->AddComponent<RigidBody2D>();
    engine.Attach(std::move(detached), &world->gameObject());
    return body;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.RunFrame(1.0 / 60);
  }

  Engine engine;
  PhysicsWorld2D* world = nullptr;
};

TEST_F(PhysicsTest, BodiesFallOntoTheFloorAndMoveTheirObjects) {
  RigidBody2D* box = MakeBox("box", {0, 100});
  ASSERT_TRUE(box->hasBody());
  EXPECT_NEAR(box->position().y, 1.0f, 1e-4);
  Frames(180);
  // Resting on the floor: floor top at -1.75 m, half a box above it.
  EXPECT_NEAR(box->position().y, -1.25f, 0.02f);
  EXPECT_NEAR(box->gameObject().localPosition.y, -125.0f, 2.0f);
}

TEST_F(PhysicsTest, FixedStepsFollowGameTime) {
  RigidBody2D* box = MakeBox("box", {0, 100});
  world->stepsPerSecond = 60;
  // Two frames of half a step each make one step, and a long frame makes at most five.
  world->Advance(1.0 / 120);
  EXPECT_FLOAT_EQ(box->velocity().y, 0);
  world->Advance(1.0 / 120);
  EXPECT_LT(box->velocity().y, 0);
  const float before = box->velocity().y;
  world->Advance(10);
  EXPECT_NEAR(box->velocity().y - before, -10.0f * 5 / 60, 1e-3);
}

TEST_F(PhysicsTest, BodyAtFindsTheBodyUnderAPoint) {
  RigidBody2D* box = MakeBox("box", {100, 100});
  EXPECT_EQ(world->BodyAt({1.2f, 1.2f}), box);
  EXPECT_EQ(world->BodyAt({-1, 1}), nullptr);
}

TEST_F(PhysicsTest, CanvasAndWorldMapThroughTheCamera) {
  world->cameraCenter = {2, 1};
  world->gameObject().localPosition = {320, 568, 0};
  EXPECT_EQ(world->WorldToCanvas({2, 1}), (Vec2{320, 568}));
  const Vec2 back = world->CanvasToWorld(world->WorldToCanvas({3.5f, -0.25f}));
  EXPECT_NEAR(back.x, 3.5f, 1e-4);
  EXPECT_NEAR(back.y, -0.25f, 1e-4);
}

TEST_F(PhysicsTest, RopeJointHoldsTheBodyWithinItsLength) {
  RigidBody2D* box = MakeBox("box", {0, 0});
  PointJointDef def;
  def.target = {0, 0};
  def.maxLength = 0.5f;
  const JointId joint = world->CreatePointJoint(*box, def);
  ASSERT_TRUE(world->JointExists(joint));
  // The pointer moves away; the box follows within the rope's length.
  for (int i = 1; i <= 60; ++i) {
    world->SetJointTarget(joint, {i * 0.05f, 1});
    Frames(1);
  }
  Frames(60);
  const Vec2 gap = box->position() - Vec2{3, 1};
  EXPECT_LE(gap.Length(), 0.5f + 0.05f);
}

TEST_F(PhysicsTest, AJointGoesWithItsBodyAndItsIdStaysGone) {
  RigidBody2D* box = MakeBox("box", {0, 0});
  const JointId joint = world->CreatePointJoint(*box, PointJointDef{});
  ASSERT_TRUE(world->JointExists(joint));
  engine.Destroy(&box->gameObject());
  Frames(1);
  EXPECT_FALSE(world->JointExists(joint));
  EXPECT_EQ(world->jointCount(), 0);
  // The freed slot is reused with a new generation: the old id never names the new joint.
  RigidBody2D* other = MakeBox("other", {0, 0});
  const JointId next = world->CreatePointJoint(*other, PointJointDef{});
  EXPECT_EQ(next.index, joint.index);
  EXPECT_FALSE(world->JointExists(joint));
  world->DestroyJoint(joint);
  EXPECT_TRUE(world->JointExists(next));
}

TEST_F(PhysicsTest, ContactsArriveAfterTheStepWhereHandlersMayDestroyBodies) {
  RigidBody2D* box = MakeBox("box", {0, -100});
  int contacts = 0;
  box->OnContactBegin.Add([&](RigidBody2D* other) {
    ++contacts;
    EXPECT_NE(other, nullptr);
    EXPECT_FALSE(world->locked());
    engine.Destroy(&box->gameObject());
  });
  Frames(60);
  EXPECT_EQ(contacts, 1);
  EXPECT_EQ(world->gameObject().Find("box"), nullptr);
}

TEST(LineRenderer2D, DrawsARotatedQuadBetweenItsPoints) {
  LineRenderer2D line;
  line.width = 4;
  line.color = {1, 1, 1, 1};
  line.SetPoints({10, 10}, {10, 60});
  DrawItem item;
  ASSERT_TRUE(line.BuildDrawItem(GraphicPlacement{}, item));
  EXPECT_EQ(item.kind, DrawItem::Kind::Solid);
  EXPECT_EQ(item.rect, (Rect{10, 8, 50, 4}));
  EXPECT_FLOAT_EQ(item.rotation, 90);
  line.visible = false;
  EXPECT_FALSE(line.BuildDrawItem(GraphicPlacement{}, item));
}

}  // namespace
}  // namespace engine
