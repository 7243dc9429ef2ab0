// Which control the keyboard and the gamepad act on, and the ring that shows it.
//
// Keys (as engine/core/input.h names them; a gamepad's d-pad, A and B arrive as the same names):
//   tab, shift+tab          next / previous control in reading order (rows top to bottom, each
//                           left to right), wrapping round
//   up, down, left, right   the nearest control in that direction; none there: stay
//   return, space,          press the focused control (FocusTarget::OnSubmit)
//   keypad enter
// Escape stays the back key, which the game handles.
//
// A control can take the focus when it is a FocusTarget that accepts it, on an active object,
// and a tap at its centre would reach it: so a control under a popup's dimmed backdrop, under a
// banner or outside the screen is passed over, and the focus stays within the topmost popup. A
// control scrolled out of its list's view counts as reachable when the list is: taking the
// focus scrolls it into view.
// When the focused control goes away (deactivated, covered by a popup, no longer interactable),
// the focus goes back to the most recent earlier one that can take it (the button that opened
// the popup), else to the first control in reading order.
//
// The ring shows once a key is used and hides when the pointer goes down, so a player who only
// taps never sees it; the focus itself is kept. The first key after the ring was hidden only
// shows it again (but see Focus). Main thread only; the UiSystem owns one and runs it after pointer
// dispatch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace engine {

class GameObject;
class Input;
class UiSystem;

class KeyboardFocus {
 public:
  // How the ring is drawn: four corners and four edges of art, so its band keeps one thickness
  // around any size of control; the corners' radius is half the control's shorter side.
  struct Ring {
    std::string cornerArt = "common/focus_corner";  // the top-left quarter of a ring
    std::string edgeArt = "common/focus_edge";      // a straight piece of the band, lengthwise
    float band = 0.2f;     // the band's thickness, as a share of the corner radius
    float margin = 6;      // canvas units between the control's edge and the band
    float maxRadius = 80;  // corners of large controls stay this round at most
  };

  explicit KeyboardFocus(UiSystem& ui) : ui_(ui) {}

  // Reads this frame's keys and pointer and moves, presses or shows the focus.
  void Update(const Input& input);
  // Appends the ring's draw items for the focused control when the ring is shown.
  void AppendRing(std::vector<DrawItem>& items, std::size_t& count) const;

  // The focused object, or nullptr.
  GameObject* focused() const { return focused_.get(); }
  bool ringShown() const { return visible_ && focused_.get() != nullptr; }
  // Gives `object` the focus (a FocusTarget on it), showing the ring only if it is shown now;
  // while the ring is hidden, the first Return or Space then presses it at once (the game
  // hands the ball over so that Space hits it). nullptr clears the focus.
  void Focus(GameObject* object);

  void SetRing(Ring ring) { ring_ = std::move(ring); }

  // Whether `object` carries a FocusTarget that accepts the focus and a tap at its centre would
  // reach it (`strict`), or at least would not land on something else (not strict: a control
  // flying out of view keeps the focus).
  bool CanFocus(GameObject* object, bool strict) const;
  // Every object that can take the focus now, in reading order.
  std::vector<GameObject*> Candidates() const;

 private:
  enum class Action { None, Next, Previous, Up, Down, Left, Right, Submit };

  Action ActionFor(const Input& input) const;
  // The most recent earlier focus that can take it again, else the first candidate.
  GameObject* Fallback(bool last) const;
  GameObject* Neighbour(GameObject* from, Vec2 direction) const;
  void MoveTo(GameObject* object);

  UiSystem& ui_;
  Ring ring_;
  Ref<GameObject> focused_;
  std::vector<Ref<GameObject>> history_;  // earlier focuses, newest last
  bool visible_ = false;
  bool handedOver_ = false;  // the focus came from Focus(), not from keys or a fallback
};

}  // namespace engine
