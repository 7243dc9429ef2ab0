#include "engine/ui/graphic.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Bounds of `r` rotated by `degrees` about the point at fractions `pivot` of it.
Rect RotatedBounds(const Rect& r, Vec2 pivot, float degrees) {
  if (degrees == 0) return r;
  const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::abs(std::cos(rad));
  const float s = std::abs(std::sin(rad));
  const float w = r.w * c + r.h * s;
  const float h = r.w * s + r.h * c;
  // The centre turns about the pivot too.
  const Vec2 p{r.x + pivot.x * r.w, r.y + pivot.y * r.h};
  const Vec2 d = r.Center() - p;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  const Vec2 centre{p.x + d.x * cs - d.y * sn, p.y + d.x * sn + d.y * cs};
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

Color Graphic::DrawColor(float alpha) const {
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * alpha};
}

bool Graphic::PlaceItem(const GraphicPlacement& placement, const Rect& part, DrawItem& out) const {
  const Vec2 s = placement.worldScale;
  // Mirrored, the part lies on the other side of the pivot.
  const float left = placement.mirrored ? -(part.x + part.w) : part.x;
  const Rect world{placement.worldOrigin.x + left * s.x, placement.worldOrigin.y + part.y * s.y,
                   part.w * s.x, part.h * s.y};
  if (!(world.w > 0 && world.h > 0)) return false;
  const Color c = DrawColor(placement.alpha);
  if (!(c.a > 0)) return false;
  const Vec2 pivot{-left / part.w, -part.y / part.h};
  // Items wholly outside their mask are dropped here, so a long scroll list stays cheap.
  if (placement.clip &&
      !Overlaps(*placement.clip, RotatedBounds(world, pivot, placement.worldRotation)))
    return false;
  out.rect = world;
  out.pivot = pivot;
  out.rotation = placement.worldRotation;
  out.mirrored = placement.mirrored;
  out.color = c;
  out.clip = placement.clip;
  return true;
}

}  // namespace engine
