// A development screen: a button swaps the pet for an effect placed at the pet's first bone,
// and holding the secondary mouse button swaps them without moving the effect.
//
// Scene data (registry type "TestBlood"), on an object with the children "Canvas/btn_boom"
// (a Button), "go_pet" (with a child "bone_1") and "go_fx".
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class FieldReader;
class GameObject;
}  // namespace engine

namespace game {

class TestBlood : public engine::Component {
 public:
  void ReadFields(engine::FieldReader&) {}
  engine::Ref<engine::Button> btn_boom;
  engine::Ref<engine::GameObject> go_pet;
  engine::Ref<engine::GameObject> go_fx;

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  void OnClickBoom();
  void Swap();

  bool secondaryHeld_ = false;
  engine::Connections _connections;  // the click handler OnActivated adds
};

}  // namespace game
