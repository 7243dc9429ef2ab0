// What a component implements to take part in pointer dispatch. The interface system finds the
// topmost raycast target under the pointer, then walks up from it to the nearest object with a
// component that implements the handler for the event:
//   down    -> nearest PointerDownHandler (the object that takes it keeps the gesture)
//   up      -> the object that took the down, wherever the pointer is now
//   click   -> nearest PointerClickHandler, when down and up land on the same object
//   drag    -> once the pointer moved past the drag threshold, the nearest DragHandler above
//              the down target; it then gets every move and the end, and no click follows.
//              At the down itself that handler hears OnPressed, so a scroll view can stop a
//              fling without taking the down (and the click) from what lies inside it
#pragma once

#include "engine/core/math.h"

namespace engine {

class GameObject;

struct PointerEvent {
  Vec2 position;                      // canvas units
  Vec2 pressPosition;                 // where the pointer went down
  Vec2 delta;                         // movement since the previous event of this gesture
  GameObject* pressTarget = nullptr;  // the raycast target hit at the down
};

class PointerDownHandler {
 public:
  virtual void OnPointerDown(const PointerEvent& event) = 0;

 protected:
  ~PointerDownHandler() = default;
};

class PointerUpHandler {
 public:
  virtual void OnPointerUp(const PointerEvent& event) = 0;

 protected:
  ~PointerUpHandler() = default;
};

class PointerClickHandler {
 public:
  virtual void OnPointerClick(const PointerEvent& event) = 0;

 protected:
  ~PointerClickHandler() = default;
};

class DragHandler {
 public:
  virtual void OnBeginDrag(const PointerEvent& event) = 0;
  virtual void OnDrag(const PointerEvent& event) = 0;
  virtual void OnEndDrag(const PointerEvent& event) = 0;
  // The pointer went down on or inside this handler's object; a drag may follow.
  virtual void OnPressed(const PointerEvent&) {}
  // A handler that declines (a disabled scroll view) is skipped, and the search goes on upward.
  virtual bool AcceptsDrag() const { return true; }

 protected:
  ~DragHandler() = default;
};

}  // namespace engine
