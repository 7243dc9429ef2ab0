#include "game/pet/auto_scroller.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/pet/pet.h"
#include "game/pet/scroll_rect_handler.h"

namespace game {

namespace {

// The content's local x. An interface rectangle lays itself out from its anchored position,
// so bring localPosition up to date before reading it.
float LocalX(engine::GameObject& object) {
  engine::RectTransform::SyncLocalPosition(object);
  return object.localPosition.x;
}

// Moves the content's local x by `dx`, through the anchored position when it has a rectangle
// (a plain write to localPosition would be laid over at the next layout).
void MoveLocalX(engine::GameObject& object, float dx) {
  if (auto* rect = object.GetComponent<engine::RectTransform>()) {
    rect->anchoredPosition.x += dx;
    engine::RectTransform::SyncLocalPosition(object);
  } else {
    object.localPosition.x += dx;
  }
}

}  // namespace

void AutoScroller::ReadFields(engine::FieldReader& reader) {
  reader.Read("distance", distance);
}

void AutoScroller::OnCreated() {
  engine::PartLookup parts(gameObject(), "AutoScroller");
  scrollviewHandler = parts.Required<ScrollRectHandler>("");
  area = parts.RequiredObject("area");
  pet = parts.Required<Pet>("area/pet");
}

void AutoScroller::OnActivated() {
  InitEvent();
}

void AutoScroller::OnDeactivated() {
  RemoveEvent();
}

void AutoScroller::InitEvent() {
  if (ScrollRectHandler* handler = scrollviewHandler.get()) {
    _connections.Add(handler->OnPointerDownEvent.Add(this, &AutoScroller::OnPointerDownEvent));
    _connections.Add(handler->OnPointerUpEvent.Add(this, &AutoScroller::OnPointerUpEvent));
  }
}

void AutoScroller::RemoveEvent() {
  _connections.Clear();
}

void AutoScroller::OnPointerDownEvent() {
  isAutoScroll = false;
  // Only the newest wait is stopped: an older one still pending turns following back on.
  StopRoutine(resumeRoutine);
}

void AutoScroller::OnPointerUpEvent() {
  resumeRoutine = StartRoutine(ProcessPointerUp());
}

engine::Routine AutoScroller::ProcessPointerUp() {
  co_await engine::WaitRealSeconds{RESUME_TIME};
  isAutoScroll = true;
}

void AutoScroller::OnFrame() {
  if (isAutoScroll) AutoScroll();
}

void AutoScroller::AutoScroll() {
  engine::GameObject* content = area.get();
  Pet* followed = pet.get();
  if (!content || !followed) return;
  const float x = LocalX(*content);
  const float p = followed->gameObject().localPosition.x + x;
  float excess = 0;
  if (p - distance > 0) {
    excess = p - distance;
  } else if (p + distance < 0) {
    excess = p + distance;
  } else {
    return;
  }
  MoveLocalX(*content, engine().time().deltaTime * -excess * FOLLOW_RATE);
}

}  // namespace game
