/*
 * Pointer down and up become two events without arguments, and Relaying is asked anew for each, so
 * a press and its release are judged separately by the scroll view's state at that moment.
 */
#include "game/pet/scroll_rect_handler.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/scroll_view.h"

namespace game {

void ScrollRectHandler::OnCreated() {
  scrollRect =
      engine::PartLookup(gameObject(), "ScrollRectHandler").Required<engine::ScrollView>("");
}

bool ScrollRectHandler::Relaying() const {
  const engine::ScrollView* view = scrollRect.get();
  return view && view->enabled();
}

void ScrollRectHandler::OnPointerDown(const engine::PointerEvent&) {
  if (Relaying() && OnPointerDownEvent.HasHandlers()) OnPointerDownEvent.Raise();
}

void ScrollRectHandler::OnPointerUp(const engine::PointerEvent&) {
  if (Relaying() && OnPointerUpEvent.HasHandlers()) OnPointerUpEvent.Raise();
}

}  // namespace game
