/*
 * Works out interface rectangles from anchors, pivots and size offsets, and writes the resulting
 * pivot positions into the objects' transforms. LayoutRectOf climbs the parents for sizes, while
 * SyncLocalPosition sets one object's position from its parent's rectangle. World queries sync the
 * whole chain, then map the corners through it. No rectangle is cached, so each query climbs
 * again.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/io/component_registry.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// A canvas that is not a root yields nullptr and is laid out by its own RectTransform, if it has
// one.
const Canvas* RootCanvasOn(const GameObject& object) {
  const auto* canvas = object.GetComponent<Canvas>();
  return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

Vec2 PivotOf(const GameObject& object) {
  const auto* rt = object.GetComponent<RectTransform>();
  return rt ? rt->pivot : Vec2{0.5f, 0.5f};
}

Rect ParentLayoutRect(const GameObject& object) {
  return object.parent() ? RectTransform::LayoutRectOf(*object.parent()) : Rect{};
}

}  // namespace

void RectTransform::ReadFields(FieldReader& reader) {
  reader.Read("anchorMin", anchorMin);
  reader.Read("anchorMax", anchorMax);
  reader.Read("pivot", pivot);
  reader.Read("anchoredPosition", anchoredPosition);
  reader.Read("sizeDelta", sizeDelta);
}

// With anchors 0 to 1 in a parent 200 wide, a sizeDelta of -20 gives a width of 180, and a pivot
// of 0.5 puts x at -90.
Rect RectTransform::RectIn(const Rect& parentRect) const {
  const float w = (anchorMax.x - anchorMin.x) * parentRect.w + sizeDelta.x;
  const float h = (anchorMax.y - anchorMin.y) * parentRect.h + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

// For a parent from -100 to 100, anchors 0.25 and 0.75 give -50 and 50; pivot 0.5 picks 0, and
// anchoredPosition is added to that.
Vec2 RectTransform::PivotPositionIn(const Rect& parentRect) const {
  const float x0 = parentRect.x + anchorMin.x * parentRect.w;
  const float x1 = parentRect.x + anchorMax.x * parentRect.w;
  const float y0 = parentRect.y + anchorMin.y * parentRect.h;
  const float y1 = parentRect.y + anchorMax.y * parentRect.h;
  return {Lerp(x0, x1, pivot.x) + anchoredPosition.x, Lerp(y0, y1, pivot.y) + anchoredPosition.y};
}

Rect RectTransform::LayoutRectOf(const GameObject& object) {
  if (RootCanvasOn(object)) {
    const Vec2 p = PivotOf(object);
    return {-p.x * kCanvasSize.x, -p.y * kCanvasSize.y, kCanvasSize.x, kCanvasSize.y};
  }
  if (const auto* rt = object.GetComponent<RectTransform>()) {
    // The recursion ends at a root canvas, or at an object with no RectTransform, whose zero
    // rectangle leaves its children sized by sizeDelta alone.
    return rt->RectIn(ParentLayoutRect(object));
  }
  return {};
}

void RectTransform::SyncLocalPosition(GameObject& object) {
  Vec2 p;
  if (RootCanvasOn(object)) {
    // A canvas covers the screen wherever its parents are.
    const Vec2 pivot = PivotOf(object);
    p = {pivot.x * kCanvasSize.x, pivot.y * kCanvasSize.y};
    // Uses the parent's world transform, so the ancestors must be synced before this object.
    if (object.parent()) p = object.parent()->WorldToLocal(p);
  } else if (const auto* rt = object.GetComponent<RectTransform>()) {
    p = rt->PivotPositionIn(ParentLayoutRect(object));
  } else {
    return;
  }
  object.localPosition.x = p.x;
  object.localPosition.y = p.y;
}

Rect RectTransform::rect() const {
  return LayoutRectOf(gameObject());
}

Vec2 RectTransform::size() const {
  const Rect r = rect();
  return {r.w, r.h};
}

// The inverse of RectIn: a size of 150 across anchors 0 to 1 of a 200 wide parent stores -50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const Rect parent = ParentLayoutRect(gameObject());
  if (axis == Axis::Horizontal) {
    sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parent.w;
  } else {
    sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parent.h;
  }
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  // Parents first: each placement reads its parent's world transform.
  std::vector<GameObject*> chain;
  for (GameObject* o = &gameObject(); o; o = o->parent())
    chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    SyncLocalPosition(**it);

  const Rect r = rect();
  const GameObject& o = gameObject();
  return {o.LocalToWorld({r.x, r.y}), o.LocalToWorld({r.x, r.y + r.h}),
          o.LocalToWorld({r.x + r.w, r.y + r.h}), o.LocalToWorld({r.x + r.w, r.y})};
}

Rect RectTransform::WorldRect() const {
  const auto c = GetWorldCorners();
  // Under rotation the bounds differ from the rectangle: 100 by 50 turned a quarter becomes 50 by
  // 100.
  return BoundsOf({c[0], c[1], c[2], c[3]});
}

Vec2 RectTransform::WorldCenter() const {
  return WorldRect().Center();
}

void RectTransform::PlaceAt(GameObject& object, Vec2 local) {
  if (auto* rect = object.GetComponent<RectTransform>()) {
    // Brings localPosition in line with anchoredPosition first, so the difference is the exact
    // shift to add: from 30 to 50 adds 20.
    SyncLocalPosition(object);
    rect->anchoredPosition = rect->anchoredPosition + Vec2{local.x - object.localPosition.x,
                                                           local.y - object.localPosition.y};
  }
  object.localPosition.x = local.x;
  object.localPosition.y = local.y;
}

}  // namespace engine
