// Where the 640x1136 canvas sits in an output of some pixel size: scaled uniformly to fit,
// centred, with bars on the two spare sides. Canvas units are y up from the bottom left; pixels
// are y down from the top left. Input uses the inverse to turn window pixels into canvas units.
#pragma once

#include "engine/core/math.h"

namespace engine {

inline constexpr float kCanvasWidth = 640;
inline constexpr float kCanvasHeight = 1136;

// A rectangle in whole output pixels, y down; empty when w or h is not positive.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(PixelRect, PixelRect) = default;
};

struct CanvasMapping {
  int outputWidth = 1;
  int outputHeight = 1;
  float scale = 1;    // output pixels per canvas unit, always > 0
  float offsetX = 0;  // output pixels from the left edge to the canvas (whole pixels)
  float offsetY = 0;  // output pixels from the top edge to the canvas (whole pixels)

  // Output sizes below 1 (a minimised window reports 0x0) are treated as 1 so that the inverse
  // never divides by zero.
  static CanvasMapping Fit(int outputWidth, int outputHeight);

  Vec2 CanvasToPixel(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + (kCanvasHeight - canvas.y) * scale};
  }
  Vec2 PixelToCanvas(Vec2 pixel) const {
    return {(pixel.x - offsetX) / scale, kCanvasHeight - (pixel.y - offsetY) / scale};
  }
  // Edges rounded to the nearest pixel, so two rects sharing an edge in canvas units share it in
  // pixels too.
  PixelRect CanvasRectToPixels(const Rect& canvas) const;
  // The whole canvas in pixels: everything outside it is letterbox bar.
  PixelRect CanvasArea() const { return CanvasRectToPixels({0, 0, kCanvasWidth, kCanvasHeight}); }
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

}  // namespace engine
