// What a component implements to be reached by the keyboard and the gamepad (see
// keyboard_focus.h): buttons, toggles and input fields do, and a game object that a player steers
// with keys (a ball to hit, a tool to move) can too.
#pragma once

#include <string_view>

namespace engine {

class FocusTarget {
 public:
  // Return, Space or a gamepad's A while this control has the focus: what a tap would do.
  virtual void OnSubmit() = 0;
  // Whether the control can take the focus now (interactable, and not left out in its data).
  virtual bool AcceptsFocus() const = 0;
  // Keys the control uses itself while it has the focus: the focus does not move on them and
  // they do not submit. An input field that is being typed into claims nearly all.
  virtual bool ClaimsKey(std::string_view /*key*/) const { return false; }
  // Whether a tap at its centre must reach it for it to take the focus (a control under a popup
  // must not). A target the pointer never hits (a tool steered only by keys) says false: it
  // keeps the focus it is given, but Tab and the arrows never land on it.
  virtual bool MustBeReachable() const { return true; }
  // The focus arrived (true) or left (false).
  virtual void OnFocusChanged(bool /*focused*/) {}

 protected:
  ~FocusTarget() = default;
};

}  // namespace engine
