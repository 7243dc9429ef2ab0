// A shine that sweeps across an image: a soft light band drawn over the image on the same
// object (put this component after the Image so it draws on top). `location` places the band's
// centre across the image, 0 at the left edge and 1 at the right; an EffectTweener usually
// drives it. The band never leaves the image's rectangle; with the ellipse shape it also keeps
// inside the ellipse the rectangle holds, so a round button shows no light past its rim.
//
// Scene fields ("ImageEffect"): "sprite" (the band's art, default "game/shine"), "color" (its
// tint, default white at 0.7 alpha), "location", "width" (the band's width as a share of the
// image's width, default 0.25), "shape" ("Rect" or "Ellipse", default "Ellipse").
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class FieldReader;

class ImageEffect : public Graphic {
 public:
  enum class Shape { Rect, Ellipse };

  ImageEffect();

  std::string sprite = "game/shine";
  float location = -1;  // off the image until something moves it
  float width = 0.25f;
  Shape shape = Shape::Ellipse;

  void ReadFields(FieldReader& reader);

  // The band's part of `localRect` (same space), or an empty rect when none of it shows.
  Rect BandIn(const Rect& localRect) const;

  bool BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const override;
};

}  // namespace engine
