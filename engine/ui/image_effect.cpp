#include "engine/ui/image_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/io/component_registry.h"

namespace engine {

ImageEffect::ImageEffect() {
  color = {1, 1, 1, 0.7f};
  // Light on top of a button must not take the button's taps.
  raycastTarget = false;
}

void ImageEffect::ReadFields(FieldReader& reader) {
  reader.Read("sprite", sprite);
  reader.Read("color", color);
  reader.Read("location", location);
  if (reader.Read("width", width) && !(width > 0)) {
    reader.Error("width must be above 0");
  }
  reader.ReadEnum("shape", shape, {{"Rect", Shape::Rect}, {"Ellipse", Shape::Ellipse}});
}

Rect ImageEffect::BandIn(const Rect& r) const {
  if (!(r.w > 0 && r.h > 0 && width > 0)) return {};
  const float centre = r.x + r.w * location;
  const float half = r.w * width / 2;
  const float left = std::max(r.x, centre - half);
  const float right = std::min(r.x + r.w, centre + half);
  if (!(right > left)) return {};
  if (shape == Shape::Rect) return {left, r.y, right - left, r.h};

  // The ellipse's chord at the band's centre, so the band's corners stay near the rim.
  const float u = ((left + right) / 2 - r.Center().x) / (r.w / 2);
  const float chord = r.h * std::sqrt(std::max(0.0f, 1 - u * u));
  if (!(chord > 0)) return {};
  return {left, r.Center().y - chord / 2, right - left, chord};
}

bool ImageEffect::BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const {
  const Rect band = BandIn(placement.localRect);
  if (!(band.w > 0 && band.h > 0)) return false;
  if (!PlaceItem(placement, band, out)) return false;
  // A band cut by an edge shows the matching part of its art, not the whole art squeezed.
  const float full = placement.localRect.w * width;
  const float centre = placement.localRect.x + placement.localRect.w * location;
  const float u0 = (band.x - (centre - full / 2)) / full;
  out.kind = sprite.empty() ? DrawItem::Kind::Solid : DrawItem::Kind::Sprite;
  out.source.assign(sprite);
  out.textStyle = TextStyle{};
  out.uv = {u0, 0, band.w / full, 1};
  return true;
}

}  // namespace engine
