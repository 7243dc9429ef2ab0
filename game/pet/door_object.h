// The door at the right of the room: shakes, with the sound "door", when the ball hits the
// right wall and whenever it is tapped. A component on "scrollview/area/door".
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class AnimationPlayer;
class Button;
class FieldReader;
}  // namespace engine

namespace game {

class DoorObject : public engine::Component {
 public:
  engine::Ref<engine::AnimationPlayer> anim;  // on the child "door_state_shake"
  engine::Ref<engine::Button> btn;            // on the child "btn"

  void ReadFields(engine::FieldReader&) {}

  // Plays the state "default" from its start and the sound "door".
  void Shake();

 protected:
  void OnCreated() override;
  // Subscribes the button and holds the door still until the first shake.
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnClickBtn();
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
