// The pet in the game room: a small state machine over its animation states. It stands, walks
// to random spots, flees the washing tool, and reports every finished clip through
// OnMotionFinish (the room raises hunger when eating is over).
//
// Scene data (registry type "Pet"): no fields. The object needs a child "petCustom" with the
// Animator (states named as in pet_state.h) and an AnimationEventHandler; an optional child
// "bowl" is shown while the pet eats. Positions are local
// x in the pet's parent; the pet's local scale x is +1 facing right, -1 facing left.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"
#include "game/pet/pet_state.h"

namespace engine {
class AnimationPlayer;
class FieldReader;
}  // namespace engine

namespace game {

class AnimationEventHandler;

class Pet : public engine::Component {
 public:
  using PetState = game::PetState;

  static constexpr float DISTRICT = 350;     // half-width of the walking range
  static constexpr float WALK_SPEED = 1.7f;  // units per sixtieth of a second
  static constexpr float WASH_SPEED = 3;
  static constexpr float WAIT_TIME = 1;  // scaled seconds standing before the next walk

  // Raised on every clip finish, with the state the pet is in at that moment, before the pet
  // reacts to the finish.
  engine::Event<PetState> OnMotionFinish;

  engine::Ref<engine::AnimationPlayer> anim_pet;
  engine::Ref<AnimationEventHandler> animHandler;
  engine::Ref<engine::GameObject> go_bowl;  // may be empty
  float district = DISTRICT;
  float target = 0;  // local x the pet walks to
  float speed = WALK_SPEED;
  // The last stand-and-wait routine started on arrival or after the happy clip; may be empty.
  engine::RoutineHandle waitRoutine;
  bool isPetDirectionRight = false;  // which way the pet flees the washing tool

  void ReadFields(engine::FieldReader&) {}

  PetState State() const { return _state; }
  // Writing the current state does nothing at all. Otherwise the state's clip restarts from its
  // beginning, the pending wait is stopped, and the pet stops where it stands (WALK keeps the
  // target for the caller to set; WASHING picks a flight target from isPetDirectionRight).
  void SetState(PetState value);
  // Set before SetState(WASHING), which reads it.
  void SetPetDirection(bool isRight);
  // Stops the routine in waitRoutine, if it still runs; the handle is kept.
  void StopWaitRoutine();
  // Stops the wait and starts no new one (neither on arrival nor after the happy clip) until
  // the pet is shown again, so nothing moves it sideways from here on. For the ending's fall.
  void HoldStill();

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnStart(const std::string& stateName);
  void OnFinish(const std::string& stateName);
  void PlayState(PetState state);
  engine::Routine ProcessNext();
  engine::Routine ProcessWait();
  void UpdateWalk();
  void UpdateWashing();
  void RandomTarget();
  void SetTarget(float n);
  void MoveAwayFromWash();
  void StartWait();

  PetState _state = PetState::NONE;
  bool _holdStill = false;
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
