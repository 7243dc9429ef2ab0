#include "engine/backend/sdl/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(const Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

bool Drawable(const DrawItem& item) {
  return Finite(item.rect) && item.rect.w > 0 && item.rect.h > 0 && std::isfinite(item.rotation) &&
         std::isfinite(item.pivot.x) && std::isfinite(item.pivot.y) && item.color.a > 0 &&
         (!item.clip || Finite(*item.clip));
}

SDL_Rect ToSdl(const PixelRect& r) {
  return {r.x, r.y, r.w, r.h};
}

// One quad in output pixels (y down), rotated counter-clockwise on screen by `rotation`
// degrees about `pivot`, showing the `uv` part of `texture` (fractions, y up).
struct Quad {
  SDL_FRect dst;
  float rotation;
  SDL_FPoint pivot;
  Rect uv;
  SDL_Color color;
  bool mirrored;  // the picture flipped left to right inside dst, before the rotation
};

// Unrotated quads go through RenderCopy/FillRect, which every backend (the software one above
// all) does fastest; only rotated ones need triangles.
void EmitQuad(SDL_Renderer* renderer, SDL_Texture* texture, const Quad& q) {
  if (q.rotation == 0) {
    if (texture == nullptr) {
      SDL_SetRenderDrawColor(renderer, q.color.r, q.color.g, q.color.b, q.color.a);
      SDL_RenderFillRectF(renderer, &q.dst);
      return;
    }
    SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(texture, q.color.a);
    const bool fullUv = q.uv.x == 0 && q.uv.y == 0 && q.uv.w == 1 && q.uv.h == 1;
    const SDL_RendererFlip flip = q.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    if (fullUv) {
      if (q.mirrored) {
        SDL_RenderCopyExF(renderer, texture, nullptr, &q.dst, 0, nullptr, flip);
      } else {
        SDL_RenderCopyF(renderer, texture, nullptr, &q.dst);
      }
      return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect src{
        static_cast<int>(std::lround(q.uv.x * static_cast<float>(tw))),
        static_cast<int>(std::lround((1 - q.uv.y - q.uv.h) * static_cast<float>(th))),
        static_cast<int>(std::lround(q.uv.w * static_cast<float>(tw))),
        static_cast<int>(std::lround(q.uv.h * static_cast<float>(th)))};
    if (src.w > 0 && src.h > 0)
      SDL_RenderCopyExF(renderer, texture, &src, &q.dst, 0, nullptr, flip);
    return;
  }

  // Screen rotation is counter-clockwise with y down, hence the sign of the sine terms.
  const float radians = q.rotation * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const float u0 = q.mirrored ? q.uv.x + q.uv.w : q.uv.x;
  const float u1 = q.mirrored ? q.uv.x : q.uv.x + q.uv.w;
  const float v0 = 1 - (q.uv.y + q.uv.h);  // top edge, in texture space (y down)
  const float v1 = 1 - q.uv.y;
  const SDL_FPoint corners[4] = {{q.dst.x, q.dst.y},
                                 {q.dst.x + q.dst.w, q.dst.y},
                                 {q.dst.x + q.dst.w, q.dst.y + q.dst.h},
                                 {q.dst.x, q.dst.y + q.dst.h}};
  const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    const float dx = corners[i].x - q.pivot.x;
    const float dy = corners[i].y - q.pivot.y;
    vertices[i].position = {q.pivot.x + dx * c + dy * s, q.pivot.y - dx * s + dy * c};
    vertices[i].color = q.color;
    vertices[i].tex_coord = uvs[i];
  }
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  // Triangles take their tint from the vertices; SDL ignores the texture's modulation here.
  SDL_RenderGeometry(renderer, texture, vertices, 4, kIndices, 6);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string artRoot, const std::string& fontPath)
    : renderer_(renderer), textures_(renderer, std::move(artRoot)), texts_(renderer, fontPath) {
  UpdateMapping();
}

const CanvasMapping& SdlRenderer::UpdateMapping() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  mapping_ = CanvasMapping::Fit(w, h);
  return mapping_;
}

void SdlRenderer::Draw(const DrawList& list) {
  UpdateMapping();
  textures_.BeginFrame();
  texts_.BeginFrame();

  const PixelRect output{0, 0, mapping_.outputWidth, mapping_.outputHeight};
  const PixelRect canvas = Intersect(mapping_.CanvasArea(), output);
  const bool letterboxed = canvas != output;
  const SDL_Color clear = ToSdl(list.clearColor);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (letterboxed) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect area = ToSdl(canvas);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, &area);
  } else {
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  // Everything is clipped to the canvas so that nothing spills into the bars; the clip is only
  // sent to SDL when it changes.
  PixelRect current = output;
  lastTextures_.assign(list.items.size(), nullptr);
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (!Drawable(item)) continue;
    PixelRect clip = canvas;
    if (item.clip) clip = Intersect(clip, mapping_.CanvasRectToPixels(*item.clip));
    if (clip.Empty()) continue;
    if (clip != current) {
      const SDL_Rect r = ToSdl(clip);
      SDL_RenderSetClipRect(renderer_, clip == output ? nullptr : &r);
      current = clip;
    }
    DrawOne(item, lastTextures_[i]);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  lastList_ = list;
  hasDrawn_ = true;
}

void SdlRenderer::DrawOne(const DrawItem& item, SDL_Texture*& used) {
  const Vec2 topLeft = mapping_.CanvasToPixel({item.rect.x, item.rect.y + item.rect.h});
  const float w = item.rect.w * mapping_.scale;
  const float h = item.rect.h * mapping_.scale;
  Quad q{{topLeft.x, topLeft.y, w, h},
         item.rotation,
         {topLeft.x + item.pivot.x * w, topLeft.y + (1 - item.pivot.y) * h},
         item.uv,
         ToSdl(item.color),
         item.mirrored};

  switch (item.kind) {
    case DrawItem::Kind::Solid:
      break;
    case DrawItem::Kind::Sprite: {
      if (item.source.empty()) break;
      // The rect shows only the uv part of the picture (fill amounts), so the raster is sized
      // for the whole picture; that also keeps one raster while a fill animates.
      const float uw = std::max(item.uv.w, 1e-3f);
      const float uh = std::max(item.uv.h, 1e-3f);
      used = textures_.Get(item.source, static_cast<int>(std::lround(std::min(w / uw, 1e6f))),
                           static_cast<int>(std::lround(std::min(h / uh, 1e6f))));
      if (used == nullptr) return;
      break;
    }
    case DrawItem::Kind::Text: {
      const TextStyle& style = item.textStyle;
      const float size = style.fontSize * mapping_.scale;
      if (!std::isfinite(size)) return;
      const int wrap = style.wrap ? static_cast<int>(std::lround(w)) : 0;
      const TextTexture text = texts_.Get(
          item.source, static_cast<int>(std::lround(std::min(size, 1e6f))), wrap, style.align);
      if (text.texture == nullptr) return;
      used = text.texture;
      const float tw = static_cast<float>(text.width);
      const float th = static_cast<float>(text.height);
      float x = topLeft.x;
      if (style.align == TextAlign::Center) x += (w - tw) / 2;
      if (style.align == TextAlign::Right) x += w - tw;
      float y = topLeft.y;
      if (style.valign == TextVAlign::Middle) y += (h - th) / 2;
      if (style.valign == TextVAlign::Bottom) y += h - th;
      // Glyphs are rasterised for whole pixels; a half-pixel offset would blur them.
      if (item.rotation == 0) {
        x = std::round(x);
        y = std::round(y);
      }
      q.dst = {x, y, tw, th};
      q.uv = {0, 0, 1, 1};
      break;
    }
  }
  EmitQuad(renderer_, used, q);
}

}  // namespace engine
