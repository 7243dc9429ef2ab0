// A canvas: the root of a piece of interface that covers the whole 640x1136 screen. Canvases
// draw in ascending sortOrder (ties keep the tree order of their objects), so popups sit above
// scenes and ads above everything; pointer hits test the topmost canvas first.
//
// A Canvas below another enabled Canvas adds nothing: its subtree is drawn as part of the outer
// one, in tree order.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class FieldReader;

inline constexpr Vec2 kCanvasSize{640, 1136};

class Canvas : public Component {
 public:
  int sortOrder = 0;
  // Draws in the strip below the canvas while one shows (a banner ad, UiSystem::SetStripBelow);
  // other canvases stop at the canvas's edge.
  bool inStrip = false;

  // Fields: "sortOrder" (int), "inStrip" (bool).
  void ReadFields(FieldReader& reader);

  // True when no ancestor carries an enabled Canvas: this one draws on its own.
  bool isRootCanvas() const;
};

}  // namespace engine
