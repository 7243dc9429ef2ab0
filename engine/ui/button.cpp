/*
 * Turns pointer and focus events into a pressed tint and a click. Presses and clicks each ask
 * IsInteractable at that moment, while release and deactivation clear the tint regardless, so a
 * button switched off while held does not stay dark.
 */
#include "engine/ui/button.h"

#include "engine/io/component_registry.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

void Button::ReadFields(FieldReader& reader) {
  reader.Read("interactable", interactable);
  reader.Read("focusable", focusable);
  // Read into a local first, so pressedColor stays unset without the field and SetPressed uses the
  // default tint.
  Color pressed;
  if (reader.Read("pressedColor", pressed)) pressedColor = pressed;
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

Graphic* Button::TargetGraphic() const {
  if (auto* image = GetComponent<Image>()) return image;
  return GetComponent<Graphic>();
}

void Button::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  if (Graphic* g = TargetGraphic())
    g->tint = pressed ? pressedColor.value_or(kDefaultPressedTint) : Color{};
}

void Button::OnPointerDown(const PointerEvent&) {
  if (IsInteractable()) SetPressed(true);
}

void Button::OnPointerUp(const PointerEvent&) {
  SetPressed(false);
}

void Button::OnPointerClick(const PointerEvent&) {
  OnSubmit();
}

void Button::OnSubmit() {
  if (IsInteractable()) OnClick.Raise();
}

void Button::OnDeactivated() {
  SetPressed(false);
}

}  // namespace engine
