// The physics toys' development screen: drops new toys, hits every toy once, and switches the
// pointer between the rope drag and the spring drag.
//
// Scene data (registry type "ToyBox"), on the scene root, with the children "world" (a
// PhysicsWorld2D with a RigidbodyDrag and a RigidbodyDragSpring) and "ui/btn_spawn",
// "ui/btn_hit", "ui/btn_joint" (Buttons with a "label" child).
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class FieldReader;
class Label;
class PhysicsWorld2D;
}  // namespace engine

namespace game {

class RigidbodyDrag;
class RigidbodyDragSpring;

class ToyBox : public engine::Component {
 public:
  void ReadFields(engine::FieldReader&) {}
  static constexpr const char* kToys[] = {"Prefabs/Dev/toy_crate", "Prefabs/Dev/toy_ball"};

  engine::Ref<engine::PhysicsWorld2D> world;
  engine::Ref<RigidbodyDrag> drag;
  engine::Ref<RigidbodyDragSpring> dragSpring;
  engine::Ref<engine::Button> btn_spawn;
  engine::Ref<engine::Button> btn_hit;
  engine::Ref<engine::Button> btn_joint;
  engine::Ref<engine::Label> tf_joint;

  void OnClickSpawn();
  void OnClickHit();
  void OnClickJoint();

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  int spawned_ = 0;
  engine::Connections _connections;  // the button handlers OnActivated adds
};

}  // namespace game
