// Where the 640x1136 canvas sits in an output of some pixel size: scaled uniformly to fit,
// centred, with bars on the two spare sides. Canvas units are y up from the bottom left; pixels
// are y down from the top left. Input uses the inverse to turn window pixels into canvas units.
//
// What is fitted is the shown area (DrawList::shown): the canvas alone, or the canvas with the
// strip a banner ad holds below it (negative y), so nothing of the game is ever under the ad.
#pragma once

#include "engine/core/math.h"

namespace engine {

inline constexpr float kCanvasWidth = 640;
inline constexpr float kCanvasHeight = 1136;
inline constexpr Rect kWholeCanvas{0, 0, kCanvasWidth, kCanvasHeight};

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
  float scale = 1;            // output pixels per canvas unit, always > 0
  float offsetX = 0;          // output pixels from the left edge to the shown area (whole pixels)
  float offsetY = 0;          // output pixels from the top edge to the shown area (whole pixels)
  Rect shown = kWholeCanvas;  // canvas units fitted into the output

  // Output sizes below 1 (a minimised window reports 0x0) are treated as 1 so that the inverse
  // never divides by zero. A `shown` area without a positive size is the whole canvas.
  static CanvasMapping Fit(int outputWidth, int outputHeight, Rect shown = kWholeCanvas);

  Vec2 CanvasToPixel(Vec2 canvas) const {
    return {offsetX + (canvas.x - shown.x) * scale,
            offsetY + (shown.y + shown.h - canvas.y) * scale};
  }
  Vec2 PixelToCanvas(Vec2 pixel) const {
    return {shown.x + (pixel.x - offsetX) / scale, shown.y + shown.h - (pixel.y - offsetY) / scale};
  }
  // Edges rounded to the nearest pixel, so two rects sharing an edge in canvas units share it in
  // pixels too.
  PixelRect CanvasRectToPixels(const Rect& canvas) const;
  // The shown area in pixels: everything outside it is letterbox bar.
  PixelRect CanvasArea() const { return CanvasRectToPixels(shown); }
};

PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// The canvas's aspect in smallest whole numbers (640x1136 is 16 times 40x71): a window of k
// such units shows the canvas edge to edge, with no part-filled row or column at its sides.
inline constexpr int kAspectUnitWidth = 40;
inline constexpr int kAspectUnitHeight = 71;
// The window the game is designed for, in window units at a display scale of 1.
inline constexpr int kDesignWindowWidth = 450;
inline constexpr int kDesignWindowHeight = 800;

// What the window manager's frame adds around the window's content.
struct WindowFrame {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The content rectangle of a new window: the largest whole number of aspect units that fits
// the display's usable area with its frame and is no larger than the design size times
// `scale`, centred in that area. At least one unit, even on an absurdly small display.
PixelRect FitWindow(const PixelRect& usable, const WindowFrame& frame, float scale);

// The scale to treat a display as having when the system reports none (X11): its dots per
// inch over 96, in quarter steps, from 1 to 4. A missing or nonsense DPI gives 1.
float ScaleFromDpi(float dpi);

}  // namespace engine
