/*
 * Turns a draw list into SDL calls in one pass, keeping nothing between calls. The canvas is first
 * fitted into the output and cleared, and then the items are drawn in list order, so later ones
 * cover earlier ones. Each item is paired by index with its texture, its canvas rectangle (y up)
 * is turned into pixels (y down), and it ends as a fill, a copy or two triangles. The clip
 * rectangle and blend mode live in the renderer, so the order of the calls that set them matters.
 */
#include "bench/bare_replay.h"

#include <SDL.h>

#include <cmath>

#include "engine/backend/sdl/canvas_mapping.h"

namespace engine {

namespace {

// Adding a half makes the cast round to nearest: 0.5 gives 128 and 1 gives 255. Expects 0 to 1, as
// nothing here clamps.
Uint8 Byte(float v) {
  return static_cast<Uint8>(v * 255.0f + 0.5f);
}

// Texture coordinates count up from the bottom, SDL's pixels down from the top. With a height of
// 100, uv.y 0 and uv.h 0.25 give a top of 75 and a height of 25.
SDL_Rect SourceRect(SDL_Texture* texture, const Rect& uv) {
  int tw = 0;
  int th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const float w = static_cast<float>(tw);
  const float h = static_cast<float>(th);
  return {static_cast<int>(std::lround(uv.x * w)),
          static_cast<int>(std::lround((1 - uv.y - uv.h) * h)),
          static_cast<int>(std::lround(uv.w * w)), static_cast<int>(std::lround(uv.h * h))};
}

}  // namespace

// What a hand-written SDL program would do for the same picture: a clear, then per quad its
// colour and one call. Unrotated quads are copies or fills; rotated ones are two triangles,
// the fastest plain way SDL has (RenderCopyEx measured 1.4 times slower in the software
// renderer). No caches, no validation, no recording.
void ReplayBare(SDL_Renderer* renderer, const std::vector<SDL_Texture*>& textures,
                const DrawList& list) {
  int ow = 0;
  int oh = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const CanvasMapping m = CanvasMapping::Fit(ow, oh, list.shown);
  const PixelRect area = Intersect(m.CanvasArea(), {0, 0, ow, oh});
  const SDL_Rect canvas{area.x, area.y, area.w, area.h};
  const bool letterboxed = canvas.w != ow || canvas.h != oh;
  const SDL_Color clear{Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b),
                        255};

  // A letterboxed replay ends with its canvas clip still set, and SDL_RenderFillRect obeys the
  // clip.
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  if (letterboxed) {
    // SDL_RenderClear covers the whole output, so the bars are cleared to black first and the
    // canvas filled over them.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer, &canvas);
    SDL_RenderSetClipRect(renderer, &canvas);
  } else {
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer);
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    SDL_Texture* texture = i < textures.size() ? textures[i] : nullptr;
    if (item.kind != DrawItem::Kind::Solid && texture == nullptr) continue;
    if (item.clip) {
      // Cut to the canvas as well, so that an item's own clip cannot let it paint over the bars.
      const PixelRect c = Intersect(m.CanvasRectToPixels(*item.clip), area);
      const SDL_Rect r{c.x, c.y, c.w, c.h};
      SDL_RenderSetClipRect(renderer, &r);
    }
    const Vec2 tl = m.CanvasToPixel({item.rect.x, item.rect.y + item.rect.h});
    const float w = item.rect.w * m.scale;
    const float h = item.rect.h * m.scale;
    // Taken from the item's box before a label or sprite changes dst, so rotation turns about the
    // box's pivot. pivot.y counts from the bottom: 0.25 of a height of 40 lies 30 pixels below the
    // top.
    const SDL_FPoint pivot{tl.x + item.pivot.x * w, tl.y + (1 - item.pivot.y) * h};
    SDL_FRect dst{tl.x, tl.y, w, h};
    Rect uv = item.uv;
    if (item.kind == DrawItem::Kind::Text) {
      // Labels sit inside their box by alignment, at the texture's own size.
      int tw = 0;
      int th = 0;
      SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
      float x = tl.x;
      float y = tl.y;
      // A 60 pixel label in a 100 pixel box moves 20 to the right; one wider than its box sticks
      // out equally on both sides.
      if (item.textStyle.align == TextAlign::Center) x += (w - static_cast<float>(tw)) / 2;
      if (item.textStyle.align == TextAlign::Right) x += w - static_cast<float>(tw);
      if (item.textStyle.valign == TextVAlign::Middle) y += (h - static_cast<float>(th)) / 2;
      if (item.textStyle.valign == TextVAlign::Bottom) y += h - static_cast<float>(th);
      if (item.rotation == 0) {
        x = std::round(x);
        y = std::round(y);
      }
      dst = {x, y, static_cast<float>(tw), static_cast<float>(th)};
      uv = {0, 0, 1, 1};
    }
    const SDL_Color color{Byte(item.color.r), Byte(item.color.g), Byte(item.color.b),
                          Byte(item.color.a)};

    if (item.rotation == 0) {
      if (texture == nullptr) {
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer, &dst);
      } else {
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        const bool full = uv == Rect{0, 0, 1, 1};
        const SDL_Rect src = full ? SDL_Rect{} : SourceRect(texture, uv);
        if (item.kind == DrawItem::Kind::Sprite) {
          // As the renderer: whole pixels, one texel to one pixel.
          int tw = 0;
          int th = 0;
          SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
          // The rectangle gives only the position; the size comes from the texels, so the copy
          // never scales.
          dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(full ? tw : src.w),
                 static_cast<float>(full ? th : src.h)};
        }
        if (item.mirrored) {
          SDL_RenderCopyExF(renderer, texture, full ? nullptr : &src, &dst, 0, nullptr,
                            SDL_FLIP_HORIZONTAL);
        } else {
          SDL_RenderCopyF(renderer, texture, full ? nullptr : &src, &dst);
        }
      }
    } else {
      // Degrees, counterclockwise on screen: at 90, a corner 10 pixels right of the pivot lands 10
      // above it.
      const float rad = item.rotation * 3.14159265f / 180.0f;
      const float cs = std::cos(rad);
      const float sn = std::sin(rad);
      const float xs[4] = {dst.x, dst.x + dst.w, dst.x + dst.w, dst.x};
      const float ys[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
      const float uLeft = item.mirrored ? uv.x + uv.w : uv.x;
      const float uRight = item.mirrored ? uv.x : uv.x + uv.w;
      const float us[4] = {uLeft, uRight, uRight, uLeft};
      const float vs[4] = {1 - uv.y - uv.h, 1 - uv.y - uv.h, 1 - uv.y, 1 - uv.y};
      SDL_Vertex v[4];
      for (int k = 0; k < 4; ++k) {
        const float dx = xs[k] - pivot.x;
        const float dy = ys[k] - pivot.y;
        // The colour goes in each vertex because SDL_RenderGeometry ignores the texture's colour
        // and alpha modulation.
        v[k] = {{pivot.x + dx * cs + dy * sn, pivot.y - dx * sn + dy * cs}, color, {us[k], vs[k]}};
      }
      const int idx[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer, texture, v, 4, idx, 6);
    }
    // Back to the canvas clip, or to none, before the next item, which may have no clip of its
    // own.
    if (item.clip) SDL_RenderSetClipRect(renderer, letterboxed ? &canvas : nullptr);
  }
}

}  // namespace engine
