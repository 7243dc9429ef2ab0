/*
 * Works out how the canvas is scaled and placed in an output, and how large a new window should
 * be. Fit builds the mapping, whose scale and whole-pixel offsets CanvasRectToPixels then applies
 * through CanvasToPixel. The other functions depend on their arguments alone and share no state.
 */
#include "engine/backend/sdl/canvas_mapping.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasMapping CanvasMapping::Fit(int outputWidth, int outputHeight, Rect shown) {
  CanvasMapping m;
  m.outputWidth = std::max(outputWidth, 1);
  m.outputHeight = std::max(outputHeight, 1);
  // Written as negated comparisons so that NaN sizes are caught too, before the divisions below.
  if (!(shown.w > 0) || !(shown.h > 0)) shown = kWholeCanvas;
  m.shown = shown;
  // The smaller ratio lets both sides fit: the whole canvas in 1000x1136 gives scale 1 and offsetX
  // 180.
  m.scale = std::min(static_cast<float>(m.outputWidth) / shown.w,
                     static_cast<float>(m.outputHeight) / shown.h);
  // Whole-pixel offsets keep the bars' edges crisp and text on pixel boundaries. The side that
  // fits exactly can come out a hair negative in floats, which must not floor to -1.
  const auto offset = [](int output, float canvas) {
    return std::max(std::floor((static_cast<float>(output) - canvas) / 2 + 1e-3f), 0.0f);
  };
  m.offsetX = offset(m.outputWidth, shown.w * m.scale);
  m.offsetY = offset(m.outputHeight, shown.h * m.scale);
  return m;
}

PixelRect CanvasMapping::CanvasRectToPixels(const Rect& canvas) const {
  // The y axes point opposite ways, so the canvas rectangle's top edge, y + h, becomes the smaller
  // pixel y.
  const Vec2 topLeft = CanvasToPixel({canvas.x, canvas.y + canvas.h});
  const Vec2 bottomRight = CanvasToPixel({canvas.x + canvas.w, canvas.y});
  const int x0 = static_cast<int>(std::lround(topLeft.x));
  const int y0 = static_cast<int>(std::lround(topLeft.y));
  const int x1 = static_cast<int>(std::lround(bottomRight.x));
  const int y1 = static_cast<int>(std::lround(bottomRight.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w);
  const int y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not overlap get a zero size, never a negative one.
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

PixelRect FitWindow(const PixelRect& usable, const WindowFrame& frame, float scale) {
  const int roomW = usable.w - frame.left - frame.right;
  const int roomH = usable.h - frame.top - frame.bottom;
  const float capW = static_cast<float>(kDesignWindowWidth) * std::max(scale, 1.0f);
  const float capH = static_cast<float>(kDesignWindowHeight) * std::max(scale, 1.0f);
  // For 1920x1080 without a frame at scale 1, min(48, 15, 11, 11) gives 11 units: 440x781 at (740,
  // 149).
  const int units = std::max({1, std::min({roomW / kAspectUnitWidth, roomH / kAspectUnitHeight,
                                           static_cast<int>(capW / kAspectUnitWidth + 1e-3f),
                                           static_cast<int>(capH / kAspectUnitHeight + 1e-3f)})});
  PixelRect r;
  r.w = units * kAspectUnitWidth;
  r.h = units * kAspectUnitHeight;
  // Centre the framed window; when even one unit does not fit, keep the top-left in view.
  r.x = usable.x + frame.left + std::max((roomW - r.w) / 2, 0);
  r.y = usable.y + frame.top + std::max((roomH - r.h) / 2, 0);
  return r;
}

float ScaleFromDpi(float dpi) {
  if (!(dpi > 0) || dpi > 2000) return 1;
  // 110 dpi is 4.58 quarters, which rounds to 5 and gives 1.25.
  return std::clamp(std::round(dpi / 96.0f * 4) / 4, 1.0f, 4.0f);
}

}  // namespace engine
