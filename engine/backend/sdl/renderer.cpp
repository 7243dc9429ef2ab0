#include "engine/backend/sdl/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

SDL_Rect SourceRect(SDL_Texture* texture, const Rect& uv) {
  int tw = 0;
  int th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  return {static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
          static_cast<int>(std::lround((1 - uv.y - uv.h) * static_cast<float>(th))),
          static_cast<int>(std::lround(uv.w * static_cast<float>(tw))),
          static_cast<int>(std::lround(uv.h * static_cast<float>(th)))};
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
// all) does fastest; only rotated ones need triangles. What is opaque is copied, not blended:
// the same pixels for a fraction of the work. `src` (when not empty) is the part of the
// texture an unrotated quad copies.
void EmitQuad(SDL_Renderer* renderer, SDL_Texture* texture, const Quad& q, const PixelRect& src) {
  const bool opaque = q.color.a == 255;
  if (q.rotation == 0) {
    if (texture == nullptr) {
      SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, q.color.r, q.color.g, q.color.b, q.color.a);
      SDL_RenderFillRectF(renderer, &q.dst);
      return;
    }
    SDL_SetTextureBlendMode(texture, opaque && TextureCache::IsOpaque(texture)
                                         ? SDL_BLENDMODE_NONE
                                         : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(texture, q.color.a);
    const bool fullUv = q.uv.x == 0 && q.uv.y == 0 && q.uv.w == 1 && q.uv.h == 1;
    SDL_Rect part{src.x, src.y, src.w, src.h};
    if (src.Empty() && !fullUv) part = SourceRect(texture, q.uv);
    if (!fullUv && (part.w <= 0 || part.h <= 0)) return;
    const SDL_Rect* from = fullUv && src.Empty() ? nullptr : &part;
    if (q.mirrored) {
      SDL_RenderCopyExF(renderer, texture, from, &q.dst, 0, nullptr, SDL_FLIP_HORIZONTAL);
    } else {
      SDL_RenderCopyF(renderer, texture, from, &q.dst);
    }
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
  // Turned edges are never opaque through and through.
  if (texture != nullptr) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  } else {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }
  // Triangles take their tint from the vertices; SDL ignores the texture's modulation here.
  SDL_RenderGeometry(renderer, texture, vertices, 4, kIndices, 6);
}

long Area(const PixelRect& r) {
  return r.Empty() ? 0 : static_cast<long>(r.w) * r.h;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x);
  const int y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w);
  const int y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The whole pixels a box of floats can touch, one pixel wider on every side: SDL rounds float
// edges its own way, and filtered edges bleed into the next pixel.
PixelRect Covering(float x0, float y0, float x1, float y1) {
  // Far outside any output; keeps the conversions to int defined.
  constexpr float kFar = 1e7f;
  x0 = std::clamp(x0, -kFar, kFar);
  y0 = std::clamp(y0, -kFar, kFar);
  x1 = std::clamp(x1, -kFar, kFar);
  y1 = std::clamp(y1, -kFar, kFar);
  const int left = static_cast<int>(std::floor(x0)) - 1;
  const int top = static_cast<int>(std::floor(y0)) - 1;
  const int right = static_cast<int>(std::ceil(x1)) + 1;
  const int bottom = static_cast<int>(std::ceil(y1)) + 1;
  return {left, top, right - left, bottom - top};
}

// The pixels a quad at (x, y, w, h) can touch once turned by `rotation` degrees about the pivot.
PixelRect TurnedCovering(float x, float y, float w, float h, float pivotX, float pivotY,
                         float rotation) {
  if (rotation == 0) return Covering(x, y, x + w, y + h);
  const float radians = rotation * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const auto& [cx, cy] :
       {std::pair{x, y}, std::pair{x + w, y}, std::pair{x + w, y + h}, std::pair{x, y + h}}) {
    const float dx = cx - pivotX;
    const float dy = cy - pivotY;
    const float rx = pivotX + dx * c + dy * s;
    const float ry = pivotY - dx * s + dy * c;
    x0 = std::min(x0, rx);
    y0 = std::min(y0, ry);
    x1 = std::max(x1, rx);
    y1 = std::max(y1, ry);
  }
  return Covering(x0, y0, x1, y1);
}

// Drawing one more rectangle costs about as much as this many pixels of fill.
constexpr long kRectCost = 48 * 48;

bool SameMapping(const CanvasMapping& a, const CanvasMapping& b) {
  return a.outputWidth == b.outputWidth && a.outputHeight == b.outputHeight && a.scale == b.scale &&
         a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.shown == b.shown;
}

}  // namespace

void MergeDamage(std::vector<PixelRect>& rects, std::size_t maxRects) {
  std::erase_if(rects, [](const PixelRect& r) { return r.Empty(); });
  maxRects = std::max<std::size_t>(maxRects, 1);
  // Many small changes (a scroll moving every item in a view) are first paired off in reading
  // order, so the search below stays small.
  while (rects.size() > 32) {
    std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::vector<PixelRect> paired;
    for (std::size_t i = 0; i < rects.size(); i += 2)
      paired.push_back(i + 1 < rects.size() ? Union(rects[i], rects[i + 1]) : rects[i]);
    rects = std::move(paired);
  }
  while (rects.size() > 1) {
    std::size_t bestA = 0;
    std::size_t bestB = 1;
    long bestCost = -1;
    for (std::size_t a = 0; a < rects.size(); ++a) {
      for (std::size_t b = a + 1; b < rects.size(); ++b) {
        const long cost = Area(Union(rects[a], rects[b])) - Area(rects[a]) - Area(rects[b]);
        if (bestCost < 0 || cost < bestCost) {
          bestCost = cost;
          bestA = a;
          bestB = b;
        }
      }
    }
    if (rects.size() <= maxRects && bestCost > kRectCost) break;
    rects[bestA] = Union(rects[bestA], rects[bestB]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
  }
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string artRoot, const std::string& fontPath)
    : renderer_(renderer), textures_(renderer, std::move(artRoot)), texts_(renderer, fontPath) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // A GPU renderer draws every frame whole: keeping frames in a target texture cost more than
  // redrawing on the one OpenGL measured (Mesa's llvmpipe: 7.1 s of CPU per 10 s of the room
  // against 6.3 s), and a real GPU redraws this little art in no time. SetKeeping(Target) is
  // there to try it on another machine.
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (software_) keep_ = Keep::Output;
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) windowId_ = SDL_GetWindowID(window);
  SDL_AddEventWatch(&SdlRenderer::WatchEvents, this);
  UpdateMapping();
}

SdlRenderer::~SdlRenderer() {
  SDL_DelEventWatch(&SdlRenderer::WatchEvents, this);
  for (const TurnedTexture& t : turned_)
    SDL_DestroyTexture(t.picture.texture);
  for (const ComposedLayers& c : composed_)
    SDL_FreeSurface(c.surface);
  if (target_ != nullptr) SDL_DestroyTexture(target_);
}

// Exposure, resizes and lost textures arrive as events the window pumps; watching them here
// lets the renderer know its kept frame is gone without the window telling it.
int SdlRenderer::WatchEvents(void* self, SDL_Event* event) {
  auto* renderer = static_cast<SdlRenderer*>(self);
  switch (event->type) {
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      renderer->invalid_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (renderer->windowId_ == 0 || event->window.windowID != renderer->windowId_) break;
      switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          renderer->invalid_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 1;
}

const CanvasMapping& SdlRenderer::UpdateMapping() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  mapping_ = CanvasMapping::Fit(w, h, mapping_.shown);
  return mapping_;
}

// SDL's software renderer fills the whole pixels it gets by truncating each of x, y, w and h
// (at least one pixel a side); placing a fill there already leaves its pixels as they were and
// lets a fill that moved by a fraction of a pixel be seen to cover the same ones.
void SdlRenderer::PlaceFill(Placed& p) const {
  if (!software_) return;
  static constexpr float kFar = 1e7f;
  const auto whole = [](float v) {
    return static_cast<float>(static_cast<int>(std::clamp(v, -kFar, kFar)));
  };
  p.x = whole(p.x);
  p.y = whole(p.y);
  p.w = std::max(whole(p.w), 1.0f);
  p.h = std::max(whole(p.h), 1.0f);
  p.filled = true;
}

SdlRenderer::Placed SdlRenderer::Place(const DrawItem& item, const PixelRect& canvas,
                                       SDL_Surface* layers) {
  Placed p;
  if (!Drawable(item)) return p;
  p.clip = canvas;
  if (item.clip) p.clip = Intersect(p.clip, mapping_.CanvasRectToPixels(*item.clip));
  if (p.clip.Empty()) return p;

  const Vec2 topLeft = mapping_.CanvasToPixel({item.rect.x, item.rect.y + item.rect.h});
  const float w = item.rect.w * mapping_.scale;
  const float h = item.rect.h * mapping_.scale;
  p.x = topLeft.x;
  p.y = topLeft.y;
  p.w = w;
  p.h = h;
  p.pivotX = topLeft.x + item.pivot.x * w;
  p.pivotY = topLeft.y + (1 - item.pivot.y) * h;
  p.uv = item.uv;
  // Art the frame does not show is not rasterised (a picture scrolled out of view, a sprite off
  // the canvas): it is when it comes into view.
  if (item.kind == DrawItem::Kind::Sprite &&
      Intersect(TurnedCovering(p.x, p.y, w, h, p.pivotX, p.pivotY, item.rotation), p.clip).Empty())
    return p;

  switch (item.kind) {
    case DrawItem::Kind::Solid:
      if (item.rotation == 0) PlaceFill(p);
      break;
    case DrawItem::Kind::Sprite: {
      if (item.source.empty()) {
        if (item.rotation == 0) PlaceFill(p);
        break;
      }
      // The rect shows only the uv part of the picture (fill amounts), so the raster is sized
      // for the whole picture; that also keeps one raster while a fill animates.
      const float uw = std::max(item.uv.w, 1e-3f);
      const float uh = std::max(item.uv.h, 1e-3f);
      const int rasterW = static_cast<int>(std::lround(std::min(w / uw, 1e6f)));
      const int rasterH = static_cast<int>(std::lround(std::min(h / uh, 1e6f)));
      const bool resample = item.rotation != 0 && keep_ == Keep::Output && resampleTurned_;
      const float turn = resample ? std::round(item.rotation / kTurnStep) * kTurnStep : 0.0f;
      if (layers != nullptr && turn == 0) return p;
      if (turn != 0) {
        // Turned at the whole pixel nearest the quad, as upright sprites are placed, so the one
        // picture serves the sprite wherever it moves.
        const float left = std::round(p.x);
        const float top = std::round(p.y);
        // The pivot from the item itself: p.pivotX - p.x would carry the position's rounding.
        const TurnedQuad quad{
            0, 0, w, h, item.pivot.x * w, (1 - item.pivot.y) * h, turn, item.mirrored, item.uv};
        SDL_Surface* picture =
            layers != nullptr ? layers : textures_.Picture(item.source, rasterW, rasterH);
        const TurnedPicture upright =
            picture != nullptr ? Turned(item.source, picture, quad) : TurnedPicture{};
        if (upright.texture != nullptr && std::abs(left) < 1e7f && std::abs(top) < 1e7f) {
          const PixelRect& box = upright.box;
          p.texture = upright.texture;
          p.upright = true;
          p.flipped = true;
          p.x = static_cast<float>(box.x) + left;
          p.y = static_cast<float>(box.y) + top;
          p.w = static_cast<float>(box.w);
          p.h = static_cast<float>(box.h);
          p.uv = {0, 0, 1, 1};
          p.bounds = Intersect(Covering(p.x, p.y, p.x + p.w, p.y + p.h), p.clip);
          return p;
        }
      }
      if (layers != nullptr) return {};
      const bool upright = item.rotation == 0 || resample;
      // Plain SDL (the bare replay) flips while copying; otherwise a flipped texture is kept.
      p.flipped = upright && item.mirrored && resampleTurned_;
      p.texture = textures_.Get(item.source, rasterW, rasterH, p.flipped);
      if (p.texture == nullptr) return p;
      if (upright) {
        // Whole pixels, one texel to one pixel: SDL copies those exactly whatever the clip,
        // where a scaled copy would resample differently inside each damaged rectangle.
        const SDL_Rect src = SourceRect(p.texture, item.uv);
        if (src.w <= 0 || src.h <= 0) return p;
        p.upright = true;
        // A flipped texture holds the same texels counted from the other side.
        int tw = 0;
        SDL_QueryTexture(p.texture, nullptr, nullptr, &tw, nullptr);
        p.src = {p.flipped ? tw - src.x - src.w : src.x, src.y, src.w, src.h};
        p.x = std::round(p.x);
        p.y = std::round(p.y);
        p.w = static_cast<float>(src.w);
        p.h = static_cast<float>(src.h);
      }
      break;
    }
    case DrawItem::Kind::Text: {
      const TextStyle& style = item.textStyle;
      const float size = style.fontSize * mapping_.scale;
      if (!std::isfinite(size)) return p;
      const int wrap = style.wrap ? static_cast<int>(std::lround(w)) : 0;
      const TextTexture text = texts_.Get(
          item.source, static_cast<int>(std::lround(std::min(size, 1e6f))), wrap, style.align);
      if (text.texture == nullptr) return p;
      p.texture = text.texture;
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
      p.x = x;
      p.y = y;
      p.w = tw;
      p.h = th;
      p.uv = {0, 0, 1, 1};
      break;
    }
  }

  p.bounds = item.rotation == 0 || p.upright
                 ? Covering(p.x, p.y, p.x + p.w, p.y + p.h)
                 : TurnedCovering(p.x, p.y, p.w, p.h, p.pivotX, p.pivotY, item.rotation);
  p.bounds = Intersect(p.bounds, p.clip);
  return p;
}

void SdlRenderer::Emit(const DrawItem& item, const Placed& placed) {
  const bool solid = item.kind == DrawItem::Kind::Solid ||
                     (item.kind == DrawItem::Kind::Sprite && item.source.empty());
  if (!solid && placed.texture == nullptr) return;
  const Quad q{{placed.x, placed.y, placed.w, placed.h},
               placed.upright ? 0 : item.rotation,
               {placed.pivotX, placed.pivotY},
               placed.uv,
               ToSdl(item.color),
               item.mirrored && !placed.flipped};
  EmitQuad(renderer_, placed.texture, q, placed.src);
}

SdlRenderer::TurnedPicture SdlRenderer::Turned(const std::string& source, SDL_Surface* picture,
                                               const TurnedQuad& quad) {
  const auto same = [&](const TurnedTexture& t) {
    const TurnedQuad& a = t.quad;
    return t.pictureWidth == picture->w && t.pictureHeight == picture->h && a.w == quad.w &&
           a.h == quad.h && a.pivotX == quad.pivotX && a.pivotY == quad.pivotY &&
           a.rotation == quad.rotation && a.mirrored == quad.mirrored && a.uv == quad.uv &&
           t.source == source;
  };
  for (TurnedTexture& t : turned_) {
    if (!same(t)) continue;
    t.lastUsed = frame_;
    return t.picture;
  }
  SDL_Surface* upright = TurnPicture(picture, quad);
  if (upright == nullptr) return {};
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, upright);
  const PixelRect box = TurnedBounds(quad);
  SDL_FreeSurface(upright);
  if (texture == nullptr) return {};
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  turned_.push_back({source, picture->w, picture->h, quad, {texture, box}, frame_});
  return turned_.back().picture;
}

std::size_t SdlRenderer::TurnedLayers(const DrawList& list, std::size_t first) const {
  if (keep_ != Keep::Output || !resampleTurned_) return 0;
  const DrawItem& a = list.items[first];
  const auto layer = [](const DrawItem& item) {
    return item.kind == DrawItem::Kind::Sprite && !item.source.empty() && item.rotation != 0 &&
           item.color.a >= 1 && item.uv == Rect{0, 0, 1, 1} && Drawable(item);
  };
  if (!layer(a)) return 0;
  std::size_t n = 1;
  while (first + n < list.items.size()) {
    const DrawItem& b = list.items[first + n];
    if (!layer(b) || b.rect != a.rect || b.pivot != a.pivot || b.rotation != a.rotation ||
        b.mirrored != a.mirrored || b.color != a.color || b.clip != a.clip)
      break;
    ++n;
  }
  return n;
}

bool SdlRenderer::PlaceLayers(const DrawList& list, std::size_t first, std::size_t count,
                              const PixelRect& canvas) {
  const DrawItem& item = list.items[first];
  // The layers' rasters, as Place would ask for them.
  const float w = item.rect.w * mapping_.scale;
  const float h = item.rect.h * mapping_.scale;
  const int rasterW = static_cast<int>(std::lround(std::min(w, 1e6f)));
  const int rasterH = static_cast<int>(std::lround(std::min(h, 1e6f)));
  // Out of view, each layer is left alone by Place and nothing is rasterised.
  PixelRect clip = canvas;
  if (item.clip) clip = Intersect(clip, mapping_.CanvasRectToPixels(*item.clip));
  const Vec2 topLeft = mapping_.CanvasToPixel({item.rect.x, item.rect.y + item.rect.h});
  if (Intersect(TurnedCovering(topLeft.x, topLeft.y, w, h, topLeft.x + item.pivot.x * w,
                               topLeft.y + (1 - item.pivot.y) * h, item.rotation),
                clip)
          .Empty())
    return false;
  std::vector<SDL_Surface*> layers;
  std::string key;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::string& source = list.items[i].source;
    SDL_Surface* picture = textures_.Picture(source, rasterW, rasterH);
    if (picture == nullptr ||
        (!layers.empty() && (picture->w != layers.front()->w || picture->h != layers.front()->h)))
      return false;
    layers.push_back(picture);
    key += source;
    key += '\n';
  }
  // A new size of the pet may come from another ladder step.
  key += std::to_string(layers.front()->w) + 'x' + std::to_string(layers.front()->h);
  SDL_Surface* composed = Composed(key, layers);
  if (composed == nullptr) return false;
  // Place turns the composed picture as it would turn one layer.
  DrawItem whole = item;
  whole.source = key;
  Placed p = Place(whole, canvas, composed);
  if (!p.upright || p.texture == nullptr) return false;
  placed_.push_back(p);
  Placed rest = p;
  rest.texture = nullptr;
  rest.upright = true;
  for (std::size_t i = 1; i < count; ++i)
    placed_.push_back(rest);
  return true;
}

SDL_Surface* SdlRenderer::Composed(const std::string& key,
                                   const std::vector<SDL_Surface*>& layers) {
  for (ComposedLayers& c : composed_) {
    if (c.key != key) continue;
    c.lastUsed = frame_;
    return c.surface;
  }
  SDL_Surface* out = ComposeLayers(layers);
  if (out != nullptr) composed_.push_back({key, out, frame_});
  return out;
}

// Kept: what this frame drew (for LastTextures and the next frame), then the most recently
// used within the budget, for kTurnedKeepFrames.
void SdlRenderer::ReleaseOldTurned() {
  std::sort(turned_.begin(), turned_.end(),
            [](const TurnedTexture& a, const TurnedTexture& b) { return a.lastUsed > b.lastUsed; });
  std::size_t kept = 0;
  std::erase_if(turned_, [&](const TurnedTexture& t) {
    const std::size_t bytes =
        static_cast<std::size_t>(t.picture.box.w) * static_cast<std::size_t>(t.picture.box.h) * 4;
    const bool keep = t.lastUsed == frame_ || (frame_ - t.lastUsed < kTurnedKeepFrames &&
                                               kept + bytes <= kTurnedBudgetBytes);
    if (keep) {
      kept += bytes;
      return false;
    }
    SDL_DestroyTexture(t.picture.texture);
    return true;
  });
  std::erase_if(composed_, [&](const ComposedLayers& c) {
    if (frame_ - c.lastUsed < kTurnedKeepFrames) return false;
    SDL_FreeSurface(c.surface);
    return true;
  });
}

// Whether two items put the same pixels in the same places. An upright copy is known by where
// its texture lands: a view that scrolls by a fraction of a pixel moves nothing on screen. The
// rest must be the same item.
bool SdlRenderer::SameDrawing(const DrawItem& a, const Placed& pa, const DrawItem& b,
                              const Placed& pb) {
  if (pa.texture != pb.texture || pa.bounds != pb.bounds || pa.clip != pb.clip ||
      pa.upright != pb.upright || pa.flipped != pb.flipped || a.kind != b.kind ||
      a.color != b.color || a.source != b.source)
    return false;
  const bool copied =
      (pa.texture != nullptr || (pa.filled && pb.filled)) && a.rotation == 0 && b.rotation == 0;
  if (!copied) return a == b;
  return pa.x == pb.x && pa.y == pb.y && pa.w == pb.w && pa.h == pb.h && pa.src == pb.src &&
         pa.uv == pb.uv && a.mirrored == b.mirrored &&
         (a.kind != DrawItem::Kind::Text || a.textStyle == b.textStyle);
}

std::vector<PixelRect> SdlRenderer::Damage(const DrawList& list) const {
  const auto& before = lastList_.items;
  const auto& now = list.items;
  const auto same = [&](std::size_t a, std::size_t b) {
    return SameDrawing(before[a], lastPlaced_[a], now[b], placed_[b]);
  };
  // Items match by position from the front and from the back, so one item shown or hidden in
  // the middle damages only itself.
  const std::size_t shorter = std::min(before.size(), now.size());
  std::size_t front = 0;
  while (front < shorter && same(front, front))
    ++front;
  std::size_t back = 0;
  while (back < shorter - front && same(before.size() - 1 - back, now.size() - 1 - back))
    ++back;

  std::vector<PixelRect> damage;
  const std::size_t beforeEnd = before.size() - back;
  const std::size_t nowEnd = now.size() - back;
  if (beforeEnd - front == nowEnd - front) {
    for (std::size_t i = front; i < nowEnd; ++i) {
      if (same(i, i)) continue;
      damage.push_back(lastPlaced_[i].bounds);
      damage.push_back(placed_[i].bounds);
    }
  } else {
    for (std::size_t i = front; i < beforeEnd; ++i)
      damage.push_back(lastPlaced_[i].bounds);
    for (std::size_t i = front; i < nowEnd; ++i)
      damage.push_back(placed_[i].bounds);
  }
  return damage;
}

void SdlRenderer::DrawArea(const DrawList& list, const PixelRect& area) {
  const SDL_Color clear = ToSdl(list.clearColor);
  const SDL_Rect areaRect = ToSdl(area);
  // No clip where none is needed: OpenGL on a CPU rasteriser draws scissored quads slower.
  const PixelRect output{0, 0, mapping_.outputWidth, mapping_.outputHeight};
  const auto setClip = [&](const PixelRect& clip) {
    const SDL_Rect r = ToSdl(clip);
    SDL_RenderSetClipRect(renderer_, clip == output ? nullptr : &r);
  };
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  if (area == output) {
    // A clear is far cheaper than a quad over everything on OpenGL.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
  } else {
    setClip(area);
    SDL_RenderFillRect(renderer_, &areaRect);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // The clip is only sent to SDL when it changes.
  PixelRect current = area;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const PixelRect clip = Intersect(placed_[i].clip, area);
    if (Intersect(placed_[i].bounds, area).Empty()) continue;
    if (clip != current) {
      setClip(clip);
      current = clip;
    }
    Emit(list.items[i], placed_[i]);
  }
  stats_.pixels += Area(area);
  ++stats_.rects;
}

bool SdlRenderer::BeginTarget() {
  bool fresh = false;
  if (target_ == nullptr || targetWidth_ != mapping_.outputWidth ||
      targetHeight_ != mapping_.outputHeight) {
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                mapping_.outputWidth, mapping_.outputHeight);
    if (target_ == nullptr) {
      std::fprintf(stderr, "render: no texture to keep frames in (%s); drawing every frame whole\n",
                   SDL_GetError());
      keep_ = Keep::None;
      return true;
    }
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    targetWidth_ = mapping_.outputWidth;
    targetHeight_ = mapping_.outputHeight;
    fresh = true;
  }
  SDL_SetRenderTarget(renderer_, target_);
  return fresh;
}

void SdlRenderer::EndTarget() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
}

void SdlRenderer::Draw(const DrawList& list) {
  ++frame_;
  mapping_.shown = list.shown;
  UpdateMapping();
  textures_.BeginFrame();
  texts_.BeginFrame();

  bool whole = redraw_ == Redraw::Whole || !hasDrawn_ || invalid_.exchange(false) ||
               !SameMapping(mapping_, drawnMapping_) || list.clearColor != lastList_.clearColor;
  if (keep_ == Keep::Target && BeginTarget()) whole = true;
  if (keep_ == Keep::None) whole = true;

  const PixelRect output{0, 0, mapping_.outputWidth, mapping_.outputHeight};
  const PixelRect canvas = Intersect(mapping_.CanvasArea(), output);
  placed_.clear();
  placed_.reserve(list.items.size());
  for (std::size_t i = 0; i < list.items.size();) {
    const std::size_t layers = TurnedLayers(list, i);
    if (layers >= 2 && PlaceLayers(list, i, layers, canvas)) {
      i += layers;
      continue;
    }
    placed_.push_back(Place(list.items[i], canvas));
    ++i;
  }

  stats_ = {};
  stats_.whole = whole;
  areas_.clear();
  if (whole) {
    areas_.push_back(output);
    // The bars are cleared too, then the canvas area to the clear colour.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (canvas != output) SDL_RenderClear(renderer_);
    DrawArea(list, canvas);
  } else {
    std::vector<PixelRect> damage = Damage(list);
    MergeDamage(damage, kMaxDamageRects);
    stats_.skipped = damage.empty();
    for (const PixelRect& area : damage) {
      const PixelRect inside = Intersect(area, canvas);
      DrawArea(list, inside);
      if (!inside.Empty()) areas_.push_back(inside);
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (keep_ == Keep::Target) EndTarget();

  ReleaseOldTurned();
  lastTextures_.resize(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i)
    lastTextures_[i] = placed_[i].texture;
  lastList_ = list;
  std::swap(lastPlaced_, placed_);
  drawnMapping_ = mapping_;
  hasDrawn_ = true;
}

}  // namespace engine
