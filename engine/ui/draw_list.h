// What the interface layer hands the renderer each frame: a flat list of textured quads in
// canvas units, in draw order. Recording it lets a benchmark replay the same picture with bare
// SDL calls and compare.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
  float fontSize = 32;  // canvas units
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = true;  // wrap at spaces to fit the box width; explicit '\n' always breaks
};

struct DrawItem {
  enum class Kind : std::uint8_t { Solid, Sprite, Text };
  Kind kind = Kind::Solid;

  // Sprite: art path relative to assets/Art without extension ("ui/btn_food"); the renderer
  // rasterises it at the quad's pixel size and caches the texture per path and size.
  // Text: the UTF-8 string to draw inside `rect` with `textStyle`.
  std::string source;
  TextStyle textStyle;

  Rect rect;                 // the untransformed quad in canvas units (before rotation)
  Vec2 pivot{0.5f, 0.5f};    // rotation centre, fractions of rect
  float rotation = 0;        // degrees, counter-clockwise
  bool mirrored = false;     // picture flipped left to right within rect (before rotation)
  Color color;               // tint and alpha (alpha already includes fade groups)
  Rect uv{0, 0, 1, 1};       // source sub-rectangle in fractions (fill amounts), y up
  std::optional<Rect> clip;  // canvas-space scissor (scroll view viewports)
};

struct DrawList {
  Color clearColor{0, 0, 0, 1};
  // The canvas units the output shows, letterboxed: the canvas, and while a banner ad shows,
  // the strip below it (y from minus its height to 0) where the banner is drawn.
  Rect shown{0, 0, 640, 1136};
  std::vector<DrawItem> items;

  void Clear() { items.clear(); }
  friend bool operator==(const DrawList&, const DrawList&) = default;
};

inline bool operator==(const TextStyle& a, const TextStyle& b) {
  return a.fontSize == b.fontSize && a.align == b.align && a.valign == b.valign && a.wrap == b.wrap;
}
inline bool operator==(const DrawItem& a, const DrawItem& b) {
  return a.kind == b.kind && a.source == b.source && a.textStyle == b.textStyle &&
         a.rect == b.rect && a.pivot == b.pivot && a.rotation == b.rotation &&
         a.mirrored == b.mirrored && a.color == b.color && a.uv == b.uv && a.clip == b.clip;
}

}  // namespace engine
