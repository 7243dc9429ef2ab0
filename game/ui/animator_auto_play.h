// Restarts an animation state from its beginning whenever the object is shown, and puts the
// animation back to its default pose when the object is hidden.
//
// Scene fields ("AnimatorAutoPlay"): "stateName", a state of layer 0 of the object's Animator.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AnimationPlayer;
class FieldReader;
}  // namespace engine

namespace game {

class AnimatorAutoPlay : public engine::Component {
 public:
  std::string stateName;
  engine::Ref<engine::AnimationPlayer> anim;

  void ReadFields(engine::FieldReader& reader);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
};

}  // namespace game
