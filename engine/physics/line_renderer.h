// A straight line between two points, drawn by the interface layer (the object must be under a
// canvas). The points are in canvas units, not relative to the object, so a line from a body
// to the pointer needs no layout.
//
// Scene fields: "width" (canvas units, default 2), "color", "visible" (default true).
#pragma once

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine {

class FieldReader;

class LineRenderer2D : public Graphic {
 public:
  LineRenderer2D() { raycastTarget = false; }

  Vec2 start;
  Vec2 end;
  float width = 2;
  bool visible = true;

  void ReadFields(FieldReader& reader);
  void SetPoints(Vec2 from, Vec2 to) {
    start = from;
    end = to;
  }

  bool BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const override;
};

}  // namespace engine
