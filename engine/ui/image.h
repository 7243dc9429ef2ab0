// An image: a sprite (SVG or PNG art under assets/Art) or, without one, a plain coloured
// rectangle; optionally only partly filled (gauges, washing bar).
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class FieldReader;

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
 public:
  std::string sprite;    // art path without extension ("game/btn_food"); empty: solid colour
  float fillAmount = 1;  // 0..1, used when fillMethod is not None
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;           // 0: fills from the left or bottom, 1: from the right or top
  bool preserveAspect = false;  // fit the art's aspect inside the rect, centred

  // Fields: "sprite", "color", "raycastTarget", "fillAmount", "fillMethod" ("None",
  // "Horizontal", "Vertical"), "fillOrigin" (0 or 1), "preserveAspect".
  void ReadFields(FieldReader& reader);
  void SetSprite(std::string path) { sprite = std::move(path); }

  bool BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const override;
};

}  // namespace engine
