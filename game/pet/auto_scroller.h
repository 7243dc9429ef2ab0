// Keeps the wandering pet near the middle of the room's view: while following is on, the
// scrolled content "area" eases so that the pet's x, seen from the view's origin, comes back
// within `distance` of it. The player's touch switches following off; one real second after
// the pointer goes up it comes back on. A component on "scrollview", beside its
// ScrollRectHandler.
//
// Scene fields ("AutoScroller"): "distance" (half-width of the dead zone, default 80).
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"

namespace engine {
class FieldReader;
class GameObject;
}  // namespace engine

namespace game {

class Pet;
class ScrollRectHandler;

class AutoScroller : public engine::Component {
 public:
  static constexpr float RESUME_TIME = 1;  // real seconds after pointer up
  static constexpr float FOLLOW_RATE = 10;

  float distance = 80;
  engine::Ref<ScrollRectHandler> scrollviewHandler;
  engine::Ref<engine::GameObject> area;
  engine::Ref<Pet> pet;
  bool isAutoScroll = true;
  engine::RoutineHandle resumeRoutine;

  void ReadFields(engine::FieldReader& reader);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnPointerDownEvent();
  void OnPointerUpEvent();
  engine::Routine ProcessPointerUp();
  void AutoScroll();
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
