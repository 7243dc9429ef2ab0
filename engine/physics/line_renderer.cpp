/*
 * Turns a segment into one solid, rotated quad for the interface layer, or into nothing when it
 * would not show.
 */
#include "engine/physics/line_renderer.h"

#include <cmath>
#include <numbers>

#include "engine/io/component_registry.h"

namespace engine {

void LineRenderer2D::ReadFields(FieldReader& reader) {
  reader.Read("width", width);
  if (!(width >= 0)) reader.Error("width must not be negative");
  reader.Read("color", color);
  reader.Read("visible", visible);
}

bool LineRenderer2D::BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const {
  const Vec2 d = end - start;
  const float length = d.Length();
  // The negated comparisons also refuse NaN; a segment whose ends coincide has no direction to
  // draw along.
  if (!visible || !(length > 0) || !(width > 0)) return false;
  const Color c = DrawColor(placement.alpha);
  if (!(c.a > 0)) return false;
  // A quad from `start` along +x, turned about its left middle onto the segment.
  out.kind = DrawItem::Kind::Solid;
  out.source.clear();
  // From (10, 20) to (10, 50) with width 2 the rectangle is {10, 19, 30, 2}; its left middle is
  // `start`, and the turn is 90 degrees.
  out.rect = {start.x, start.y - width / 2, length, width};
  out.pivot = {0, 0.5f};
  out.rotation = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
  out.mirrored = false;
  out.color = c;
  out.uv = {0, 0, 1, 1};
  out.clip = placement.clip;
  return true;
}

}  // namespace engine
