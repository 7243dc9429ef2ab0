// The naming scene's controller, on the scene's root "SceneCreate": an egg waits while the
// player names the pet. A random name from the string table is proposed on arrival and on each
// press of the random button; Next saves the name (once), hatches the egg with a chick sound
// 0.3 s later, and loads the room 1 s after the press.
//
// Scene data (registry type "SceneCreate"): no fields. The root needs "btn_next",
// "btn_random", "tf_intro_bg/tf_input" (InputField) and "mc_egg" with an AnimationPlayer whose
// states are "start", "idle" and "open" and an AnimationEventHandler ("start" must end with a
// "_OnFinish" event for the egg to settle into "idle").
// Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"

namespace engine {
class AnimationPlayer;
class Button;
class FieldReader;
class InputField;
}  // namespace engine

namespace game {

class AnimationEventHandler;

class SceneCreate : public engine::Component {
 public:
  // The suggestions are "gamelogic_pet_name1" to "gamelogic_pet_name33".
  static constexpr int PET_NAME_COUNT = 33;
  static constexpr float SOUND_DELAY = 0.3f;  // scaled seconds after Next
  static constexpr float NEXT_DELAY = 1;      // scaled seconds after Next

  engine::Ref<engine::Button> btn_next;
  engine::Ref<engine::Button> btn_random;
  engine::Ref<engine::InputField> tf_input;
  engine::Ref<engine::AnimationPlayer> anim;
  engine::Ref<AnimationEventHandler> animHandler;
  bool isEnable = true;  // the name has not been accepted yet

  void ReadFields(engine::FieldReader&) {}

  // The key of suggestion `n` (1 to 33).
  static std::string PetNameKey(int n);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void InitEvent();
  void RemoveEvent();
  // Whether the random button and the name field accept input; Next is left alone.
  void SetUIInteractable(bool value);
  void RandomName();
  void Play(const char* state);

  void OnClickNext();
  void OnClickRandom();
  void OnFinish(const std::string& stateName);

  engine::Routine ProcessNext();
  engine::Routine ProcessSound();

  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
