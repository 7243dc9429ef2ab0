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

// Drawing one more rectangle costs about as much as this many pixels of fill.
constexpr long kRectCost = 48 * 48;

bool SameMapping(const CanvasMapping& a, const CanvasMapping& b) {
  return a.outputWidth == b.outputWidth && a.outputHeight == b.outputHeight && a.scale == b.scale &&
         a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.shown == b.shown;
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
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) keep_ = Keep::Output;
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) windowId_ = SDL_GetWindowID(window);
  SDL_AddEventWatch(&SdlRenderer::WatchEvents, this);
  UpdateMapping();
}

SdlRenderer::~SdlRenderer() {
  SDL_DelEventWatch(&SdlRenderer::WatchEvents, this);
  for (const TurnedTexture& t : turned_)
    SDL_DestroyTexture(t.texture);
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

SdlRenderer::Placed SdlRenderer::Place(const DrawItem& item, const PixelRect& canvas) {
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

  switch (item.kind) {
    case DrawItem::Kind::Solid:
      break;
    case DrawItem::Kind::Sprite: {
      if (item.source.empty()) break;
      // The rect shows only the uv part of the picture (fill amounts), so the raster is sized
      // for the whole picture; that also keeps one raster while a fill animates.
      const float uw = std::max(item.uv.w, 1e-3f);
      const float uh = std::max(item.uv.h, 1e-3f);
      p.texture = textures_.Get(item.source, static_cast<int>(std::lround(std::min(w / uw, 1e6f))),
                                static_cast<int>(std::lround(std::min(h / uh, 1e6f))));
      if (p.texture == nullptr) return p;
      if (item.rotation != 0 && keep_ == Keep::Output && resampleTurned_) {
        const TurnedQuad quad{p.x,      p.y,           p.w,           p.h,    p.pivotX,
                              p.pivotY, item.rotation, item.mirrored, item.uv};
        SDL_Surface* picture =
            textures_.Picture(item.source, static_cast<int>(std::lround(std::min(w / uw, 1e6f))),
                              static_cast<int>(std::lround(std::min(h / uh, 1e6f))));
        SDL_Texture* upright = picture != nullptr ? Turned(item.source, picture, quad) : nullptr;
        if (upright != nullptr) {
          const PixelRect box = TurnedBounds(quad);
          p.texture = upright;
          p.upright = true;
          p.x = static_cast<float>(box.x);
          p.y = static_cast<float>(box.y);
          p.w = static_cast<float>(box.w);
          p.h = static_cast<float>(box.h);
          p.uv = {0, 0, 1, 1};
          p.bounds = Intersect(Covering(p.x, p.y, p.x + p.w, p.y + p.h), p.clip);
          return p;
        }
      }
      if (item.rotation == 0) {
        // Whole pixels, one texel to one pixel: SDL copies those exactly whatever the clip,
        // where a scaled copy would resample differently inside each damaged rectangle.
        const SDL_Rect src = SourceRect(p.texture, item.uv);
        if (src.w <= 0 || src.h <= 0) return p;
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

  if (item.rotation == 0) {
    p.bounds = Covering(p.x, p.y, p.x + p.w, p.y + p.h);
  } else {
    const float radians = item.rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& [cx, cy] : {std::pair{p.x, p.y}, std::pair{p.x + p.w, p.y},
                                 std::pair{p.x + p.w, p.y + p.h}, std::pair{p.x, p.y + p.h}}) {
      const float dx = cx - p.pivotX;
      const float dy = cy - p.pivotY;
      const float rx = p.pivotX + dx * c + dy * s;
      const float ry = p.pivotY - dx * s + dy * c;
      x0 = std::min(x0, rx);
      y0 = std::min(y0, ry);
      x1 = std::max(x1, rx);
      y1 = std::max(y1, ry);
    }
    p.bounds = Covering(x0, y0, x1, y1);
  }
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
               !placed.upright && item.mirrored};
  EmitQuad(renderer_, placed.texture, q);
}

SDL_Texture* SdlRenderer::Turned(const std::string& source, SDL_Surface* picture,
                                 const TurnedQuad& quad) {
  const auto same = [&](const TurnedTexture& t) {
    const TurnedQuad& a = t.quad;
    return t.picture == picture && a.x == quad.x && a.y == quad.y && a.w == quad.w &&
           a.h == quad.h && a.pivotX == quad.pivotX && a.pivotY == quad.pivotY &&
           a.rotation == quad.rotation && a.mirrored == quad.mirrored && a.uv == quad.uv &&
           t.source == source;
  };
  for (TurnedTexture& t : turned_) {
    if (!same(t)) continue;
    t.lastUsed = frame_;
    return t.texture;
  }
  SDL_Surface* upright = TurnPicture(picture, quad);
  if (upright == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, upright);
  SDL_FreeSurface(upright);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  turned_.push_back({source, picture, quad, texture, frame_});
  return texture;
}

// What this frame did not draw goes; what it drew stays for LastTextures and the next frame.
void SdlRenderer::ReleaseUnusedTurned() {
  std::erase_if(turned_, [this](const TurnedTexture& t) {
    if (t.lastUsed == frame_) return false;
    SDL_DestroyTexture(t.texture);
    return true;
  });
}

std::vector<PixelRect> SdlRenderer::Damage(const DrawList& list) const {
  const auto& before = lastList_.items;
  const auto& now = list.items;
  const auto same = [&](std::size_t a, std::size_t b) {
    return lastPlaced_[a].texture == placed_[b].texture &&
           lastPlaced_[a].bounds == placed_[b].bounds && before[a] == now[b];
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
  for (const DrawItem& item : list.items)
    placed_.push_back(Place(item, canvas));

  stats_ = {};
  stats_.whole = whole;
  if (whole) {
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
    for (const PixelRect& area : damage)
      DrawArea(list, Intersect(area, canvas));
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (keep_ == Keep::Target) EndTarget();

  ReleaseUnusedTurned();
  lastTextures_.resize(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i)
    lastTextures_[i] = placed_[i].texture;
  lastList_ = list;
  std::swap(lastPlaced_, placed_);
  drawnMapping_ = mapping_;
  hasDrawn_ = true;
}

}  // namespace engine
