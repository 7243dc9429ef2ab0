// A button: raises OnClick once per tap (down and up on it, no drag in between). While it is
// held, its target graphic (the Image on the same object, else any Graphic there) is tinted
// darker. Not clickable while not interactable, disabled, or inside a fade group that is not
// interactable; it still takes the pointer then, so a tap does not fall through to what is
// behind it. The keyboard and a gamepad press it too (FocusTarget), unless "focusable" is false
// (a full-screen backdrop that closes a popup, which the back key does already).
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/focus_target.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class FieldReader;
class Graphic;

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public FocusTarget {
 public:
  static constexpr Color kDefaultPressedTint{0.8f, 0.8f, 0.8f, 1};

  Event<> OnClick;
  bool interactable = true;
  bool focusable = true;
  std::optional<Color> pressedColor;  // tint while held; kDefaultPressedTint when unset

  // Fields: "interactable", "focusable", "pressedColor" (optional colour).
  void ReadFields(FieldReader& reader);

  // interactable, enabled on an active object, and no fade group above says otherwise.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;

  // Raises OnClick when interactable, as a tap does.
  void OnSubmit() override;
  bool AcceptsFocus() const override { return focusable && IsInteractable(); }

 protected:
  void OnDeactivated() override;

 private:
  Graphic* TargetGraphic() const;
  void SetPressed(bool pressed);

  bool pressed_ = false;
};

}  // namespace engine
