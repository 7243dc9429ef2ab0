// What Image and Label share: a colour, whether the pointer can hit it, and how it becomes a
// draw item once the interface system has placed it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace engine {

// Where the interface system put a graphic this frame, in canvas units.
struct GraphicPlacement {
  Rect localRect;           // the object's rect, relative to its pivot, in its own space
  Vec2 worldOrigin;         // the pivot in canvas units
  Vec2 worldScale{1, 1};    // magnitudes of the accumulated scale
  float worldRotation = 0;  // degrees, counter-clockwise
  // The accumulated transform flips (one negative scale axis): the object's x axis points
  // against worldRotation's, so the picture is drawn flipped left to right.
  bool mirrored = false;
  float alpha = 1;  // fade groups, multiplied through
  std::optional<Rect> clip;
  // Width over height of a sprite's art, 0 when unknown; may be empty.
  const std::function<float(std::string_view)>* spriteAspect = nullptr;
};

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
  // Multiplied into `color` when drawn; a button's pressed look sets it. Not read from data.
  Color tint{1, 1, 1, 1};

  // The colour drawn: color * tint, alpha times `alpha`.
  Color DrawColor(float alpha) const;

  // Fills `out` for this graphic at `placement`; false when there is nothing to draw (empty
  // size, no text, nothing filled). `out` may hold a previous frame's item: set every field.
  virtual bool BuildDrawItem(const GraphicPlacement& placement, DrawItem& out) const = 0;

 protected:
  // Sets rect, pivot, rotation, colour and clip of `out` for the part `part` of the local
  // rect (in the object's own space, relative to the pivot); false when `part` is empty.
  bool PlaceItem(const GraphicPlacement& placement, const Rect& part, DrawItem& out) const;
};

}  // namespace engine
