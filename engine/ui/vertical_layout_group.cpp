/*
 * Walks the children with a running y measured down from the object's top edge, rewriting each
 * child's anchors and position, then sets the object's own height from where the walk ended.
 */
#include "engine/ui/vertical_layout_group.h"

#include "engine/core/game_object.h"
#include "engine/io/component_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void VerticalLayoutGroup::ReadFields(FieldReader& reader) {
  reader.Read("paddingTop", paddingTop);
  reader.Read("paddingBottom", paddingBottom);
  reader.Read("spacing", spacing);
}

void VerticalLayoutGroup::Arrange() {
  auto* own = GetComponent<RectTransform>();
  if (!own) return;
  GameObject& object = gameObject();
  float y = paddingTop;
  bool first = true;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.child(i);
    auto* rect = child.GetComponent<RectTransform>();
    if (!rect || !child.activeSelf()) continue;
    if (!first) y += spacing;
    first = false;
    // Anchored to the top centre, so the child's size is its sizeDelta whatever it had.
    const Vec2 size = rect->size();
    rect->anchorMin = {0.5f, 1};
    rect->anchorMax = {0.5f, 1};
    rect->sizeDelta = size;
    // This places the pivot, not the edge: with y = 10, height 40 and pivot.y 0.5 it gives -10 -
    // 20 = -30, so the child's top edge sits at -10.
    rect->anchoredPosition = {(rect->pivot.x - 0.5f) * size.x, -y - (1 - rect->pivot.y) * size.y};
    y += size.y;
  }
  own->SetSizeWithCurrentAnchors(Axis::Vertical, y + paddingBottom);
}

}  // namespace engine
