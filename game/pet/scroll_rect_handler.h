// Relays the pointer going down and up over the room's scroll view, so the scroll follow knows
// when the player holds the view. Nothing is relayed while the scroll view is disabled (during
// washing and the ball game). A component on "scrollview", beside the ScrollRect.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class FieldReader;
class ScrollView;
}  // namespace engine

namespace game {

class ScrollRectHandler : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler {
 public:
  engine::Event<> OnPointerDownEvent;
  engine::Event<> OnPointerUpEvent;
  engine::Ref<engine::ScrollView> scrollRect;  // the one on this object

  void ReadFields(engine::FieldReader&) {}

  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;

 protected:
  void OnCreated() override;

 private:
  bool Relaying() const;
};

}  // namespace game
