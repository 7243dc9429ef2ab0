// The washing tool: drops in from above, hovers over the pet's head following the finger's x,
// drains its bar over four real seconds and reports each frame in which it scrubs the pet.
// A component on "scrollview/area/wash"; all positions are local to the play area, which is
// also the pet's parent. The left and right keys (a gamepad's d-pad) move the tool too: it takes
// the keyboard focus when it starts, and keeps those keys while it has it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/focus_target.h"

namespace engine {
class FieldReader;
class Image;
class Input;
}  // namespace engine

namespace game {

class WashObject : public engine::Component, public engine::FocusTarget {
 public:
  // Raised in each frame of contact; true when the tool is left of the pet (it flees right).
  // Shared by every tool: the game scene subscribes while it is active.
  static engine::Event<bool> OnWashing;
  // Raised once when the four seconds are up; the tool then deactivates itself.
  static engine::Event<> OnWashingComplete;

  // How fast the held left and right keys move the tool's goal, in local units per sixtieth
  // of a second.
  static constexpr float KEY_SPEED = 8;
  // The working point lies this far left of the tool's own position.
  static constexpr float WASH_OFFSET = 15;
  // Horizontal distance (exclusive) within which the working point touches the pet.
  static constexpr float WASH_RANGE = 60;

  engine::Ref<engine::Image> img_bar;  // child "img_bar": fill = time left
  bool isEnable = false;
  engine::Ref<engine::GameObject> target;  // the pet's object, found on activation
  float time_start = 0;                    // real seconds since start, at activation
  // The last held pointer in the parent's space (z 0); kept from one washing to the next.
  engine::Vec3 lastClickPosition;

  void ReadFields(engine::FieldReader&) {}

  // target = the object of the first active Pet in the parent or below it (parent first).
  void FindTarget();
  // Starts a fresh four seconds from high above the play area's origin.
  void StartTrace();
  // Stops working; the tool stays where it is.
  void StopTrace();

  void OnSubmit() override {}
  bool AcceptsFocus() const override { return isEnable; }
  bool ClaimsKey(std::string_view key) const override { return key == "left" || key == "right"; }
  bool MustBeReachable() const override { return false; }

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  // Moves the goal by the held arrow keys, within the part of the play area on screen.
  void SteerByKeys(const engine::Input& input, engine::GameObject& parent);
};

}  // namespace game
