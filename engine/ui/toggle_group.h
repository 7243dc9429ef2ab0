// Keeps at most one of its toggles on (exactly one when switching off is not allowed and one is
// on). Toggles join by their "group" field or Toggle::SetGroup; only active, enabled toggles
// are members.
//
// Scene fields ("ToggleGroup"): "allowSwitchOff" (false: a click on the toggle that is on leaves
// it on).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class FieldReader;
class Toggle;

class ToggleGroup : public Component {
 public:
  void ReadFields(FieldReader& reader);

  bool allowSwitchOff = false;

  // Members that are on, in the order they joined.
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const;
  // Switches every member off (each raising its value-changed), even when switching off is
  // not allowed.
  void SetAllTogglesOff(bool notify = true);

  // Members in the order they joined.
  std::vector<Toggle*> toggles() const;

 private:
  friend class Toggle;

  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  // `toggle` went on: the other members go off.
  void NotifyToggleOn(Toggle& toggle, bool notify);

  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
