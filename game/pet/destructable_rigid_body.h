// A physics body that can be launched with a random kick and broken by damage.
//
// Scene data (registry type "DestructableRigidBody"), beside a RigidBody2D on the same object:
// "damage" (hit points, default 5), "acDestroyed" (clip played where it breaks, may be empty),
// "isRand", "randMin" [-50, -200], "randMax" [70, 80] (launch impulse range per axis),
// "isRandTorque", "torque" (10), "torqueMin" (-5), "torqueMax" (5), "acBounce" (clip played
// on contact when "scriptedBounce" is set).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class FieldReader;
class RigidBody2D;
}  // namespace engine

namespace game {

class DestructableRigidBody : public engine::Component {
 public:
  int damage = 5;
  std::string acDestroyed;
  bool isRand = false;
  engine::Vec2 randMin{-50, -200};
  engine::Vec2 randMax{70, 80};
  bool isRandTorque = false;
  float torque = 10;
  float torqueMin = -5;
  float torqueMax = 5;
  std::string acBounce;
  bool scriptedBounce = false;
  engine::Ref<engine::RigidBody2D> rb;

  void ReadFields(engine::FieldReader& reader);

  // Takes `damageAmount` hit points; at 0 or below the object is destroyed (at the end of the
  // frame) and `acDestroyed` plays where it was. Hits after that do nothing, so two hits in one
  // step break it once.
  void ApplyDamage(int damageAmount);
  bool destroyed() const { return destroyed_; }

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnContact(engine::RigidBody2D* other);

  bool destroyed_ = false;
  engine::Connections _connections;  // the contact handler OnActivated adds
};

}  // namespace game
