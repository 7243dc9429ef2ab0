/*
 * Turns an image's settings into one draw item. The local rect is first shrunk to the art's
 * aspect, then cut to the filled share along with a matching uv window, so a gauge reveals its art
 * instead of squeezing it.
 */
#include "engine/ui/image.h"

#include "engine/io/component_registry.h"

namespace engine {

void Image::ReadFields(FieldReader& reader) {
  reader.Read("sprite", sprite);
  reader.Read("color", color);
  reader.Read("raycastTarget", raycastTarget);
  reader.Read("fillAmount", fillAmount);
  reader.ReadEnum("fillMethod", fillMethod,
                  {{"None", FillMethod::None},
                   {"Horizontal", FillMethod::Horizontal},
                   {"Vertical", FillMethod::Vertical}});
  // BuildDrawItem treats any value but 1 as filling from the left or bottom.
  if (reader.Read("fillOrigin", fillOrigin) && fillOrigin != 0 && fillOrigin != 1) {
    reader.Error("fillOrigin must be 0 or 1");
  }
  reader.Read("preserveAspect", preserveAspect);
}

bool Image::BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const {
  Rect part = placement.localRect;
  // The rect is relative to the pivot, so the pivot's share comes from its offset: x -30 with
  // width 120 gives 0.25. A zero side uses the middle.
  const Vec2 pivot{part.w != 0 ? -part.x / part.w : 0.5f, part.h != 0 ? -part.y / part.h : 0.5f};

  if (preserveAspect && !sprite.empty() && placement.spriteAspect && *placement.spriteAspect &&
      part.h > 0) {
    const float aspect = (*placement.spriteAspect)(sprite);
    if (aspect > 0) {
      // Shrink one side; the slack is shared out by the pivot so the pivot stays put.
      if (part.w / part.h > aspect) {
        const float w = part.h * aspect;
        // A 200 by 100 rect at x -100 with aspect 1 becomes 100 wide at x -50.
        part.x += (part.w - w) * pivot.x;
        part.w = w;
      } else {
        const float h = part.w / aspect;
        part.y += (part.h - h) * pivot.y;
        part.h = h;
      }
    }
  }

  Rect uv{0, 0, 1, 1};
  if (fillMethod != FillMethod::None) {
    const float f = Clamp01(fillAmount);
    if (!(f > 0)) return false;
    const bool fromEnd = fillOrigin == 1;
    if (fillMethod == FillMethod::Horizontal) {
      uv = {fromEnd ? 1 - f : 0, 0, f, 1};
      // At 0.25 from the right, a 120 wide part moves 90 along and keeps 30, with uv starting at
      // 0.75.
      if (fromEnd) part.x += part.w * (1 - f);
      part.w *= f;
    } else {
      uv = {0, fromEnd ? 1 - f : 0, 1, f};
      if (fromEnd) part.y += part.h * (1 - f);
      part.h *= f;
    }
  }

  if (!PlaceItem(placement, part, out)) return false;
  out.kind = sprite.empty() ? DrawItem::Kind::Solid : DrawItem::Kind::Sprite;
  out.source.assign(sprite);
  out.textStyle = TextStyle{};
  out.uv = uv;
  return true;
}

}  // namespace engine
