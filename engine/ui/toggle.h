// An on/off switch: a click flips it, an optional checkmark object shows its state, and an
// optional ToggleGroup keeps one toggle of a set on.
//
// Scene fields ("Toggle"): "isOn", "interactable", "focusable" (the keyboard and a gamepad can
// reach it; default true), "graphic" (child path of the checkmark object, shown while on) and
// "group". The group is found by path from the toggle's ancestors,
// nearest first: each ancestor A in turn tries A->Find(group) and the first object found that
// carries a ToggleGroup wins. So "" names the parent, and "tabs" finds a sibling or an
// ancestor's child called "tabs" — paths stay valid inside a template wherever it is placed.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class FieldReader;
class ToggleGroup;

class Toggle : public Component,
               public PointerDownHandler,
               public PointerClickHandler,
               public FocusTarget {
 public:
  void ReadFields(FieldReader& reader);

  bool isOn() const { return isOn_; }
  // Raises OnValueChanged when the value changes. In a group that does not allow switching off,
  // switching off its only toggle that is on is refused; switching one on turns the others off.
  void SetIsOn(bool on);
  // Same rules, but neither this toggle nor the ones the group turns off raise anything.
  void SetIsOnWithoutNotify(bool on);

  bool interactable = true;
  bool focusable = true;
  // Raised after the value changed (the group's other toggles have already raised theirs).
  Event<bool> OnValueChanged;

  // Joins `group` (nullptr: leaves any group). Takes effect at once when active.
  void SetGroup(ToggleGroup* group);
  ToggleGroup* group() const { return group_.get(); }

  // Not interactable, disabled, or under a fade group that blocks interaction: clicks do nothing.
  bool IsInteractable() const;

  // Takes the press itself, so a scroll view or other press handler above it cannot take the
  // gesture and swallow the click.
  void OnPointerDown(const PointerEvent&) override {}
  void OnPointerClick(const PointerEvent& event) override;

  // Flips it when interactable, as a tap does.
  void OnSubmit() override;
  bool AcceptsFocus() const override { return focusable && IsInteractable(); }

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  friend class ToggleGroup;

  void Set(bool on, bool notify);
  // Sets the value and the checkmark without consulting the group.
  void Apply(bool on, bool notify);
  void ShowGraphic();
  ToggleGroup* FindGroupByPath() const;

  bool isOn_ = false;
  std::string graphicPath_;
  std::optional<std::string> groupPath_;
  Ref<GameObject> graphic_;
  Ref<ToggleGroup> group_;
  bool registered_ = false;
};

}  // namespace engine
