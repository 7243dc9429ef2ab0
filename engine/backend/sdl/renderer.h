// Draws a DrawList with an SDL_Renderer: the same code for the window (GPU or software) and for
// headless runs (software into memory). The list's shown area (the 640x1136 canvas, with
// the banner's strip below it while one shows) is letterboxed into the output:
// uniform scale, centred, black bars, nothing drawn over the bars.
//
// Only what changed is drawn again. The previous frame is kept (the software renderer's surface
// keeps its pixels; optionally, a GPU renderer draws into a target texture that is copied out
// each frame, see SetKeeping), and each frame redraws the damaged rectangles: where an item that
// changed (moved, resized, recoloured, another picture or text, reordered, shown, hidden, clipped
// differently) was last frame and is now. Inside a damaged rectangle everything is redrawn from the
// clear colour, so the pixels equal a full redraw's. A frame equal to the last draws nothing. A
// resize, an exposure, a lost render target or a device reset redraws everything.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/canvas_mapping.h"
#include "engine/backend/sdl/text_cache.h"
#include "engine/backend/sdl/texture_cache.h"
#include "engine/backend/sdl/turned_sprite.h"
#include "engine/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
union SDL_Event;

namespace engine {

// Merges `rects` in place until at most `maxRects` remain: a pair is joined when the box around
// both adds little area, or when there are too many (the pair that adds least). Every pixel of
// the input stays covered; empty rects are dropped. Rects may still overlap: each is redrawn
// from the clear colour, so an overlap costs time, never correctness.
void MergeDamage(std::vector<PixelRect>& rects, std::size_t maxRects);

class SdlRenderer {
 public:
  // How frames after the first are drawn.
  enum class Redraw : std::uint8_t {
    Damaged,  // only the damaged rectangles (the default)
    Whole,    // the whole output every frame: the reference a partial redraw must equal
  };
  // Where the previous frame survives between draws.
  enum class Keep : std::uint8_t {
    Output,  // the output itself keeps its pixels (software renderers)
    Target,  // frames are drawn into a texture that is copied to the output
    None,    // nothing survives a present: every frame is drawn whole
  };
  // What the last Draw did.
  struct FrameStats {
    bool whole = false;    // the whole output was drawn
    bool skipped = false;  // nothing had changed: nothing was drawn
    int rects = 0;         // damaged rectangles drawn (1 for a whole frame)
    long pixels = 0;       // output pixels those rectangles cover
  };
  static constexpr std::size_t kMaxDamageRects = 6;

  // `renderer` must outlive this object and is not destroyed by it. Art resolves under
  // `artRoot`; `fontPath` may be empty (see FindFontPath).
  SdlRenderer(SDL_Renderer* renderer, std::string artRoot, const std::string& fontPath = {});
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Brings the output up to `list` (see the top of this file). Does not present. Items with a
  // size that is not positive or not finite, or fully transparent, are skipped. A Sprite with an
  // empty source is drawn as a Solid (an image without a picture is a plain coloured rectangle).
  void Draw(const DrawList& list);

  // The next Draw redraws the whole output (the caller knows the pixels are gone).
  void Invalidate() { invalid_ = true; }
  void SetRedraw(Redraw redraw) { redraw_ = redraw; }
  // Software renderers draw a turned sprite as an upright picture of it resampled once (see
  // turned_sprite.h) rather than as two triangles; off, they use triangles like GPU ones. The
  // benchmark's bare replay needs unturned textures, hence the switch.
  void SetResampleTurned(bool on) { resampleTurned_ = on; }
  Keep Keeping() const { return keep_; }
  // Overrides what was chosen from the renderer's kind (Output for software renderers, None for
  // GPU ones). Output is only right for software renderers; Target works on any renderer with
  // render targets.
  void SetKeeping(Keep keep) { keep_ = keep; }
  const FrameStats& LastStats() const { return stats_; }

  // The letterbox as of the last Draw or UpdateMapping.
  const CanvasMapping& Mapping() const { return mapping_; }
  // Re-reads the output size (after a resize) without drawing.
  const CanvasMapping& UpdateMapping();

  // The list the last Draw drew, and per item the texture it used (nullptr for solids, missing
  // art and empty text). The textures stay valid until the next Draw.
  const DrawList& LastList() const { return lastList_; }
  const std::vector<SDL_Texture*>& LastTextures() const { return lastTextures_; }
  bool HasDrawn() const { return hasDrawn_; }

  TextureCache& Textures() { return textures_; }
  TextCache& Texts() { return texts_; }
  SDL_Renderer* Raw() const { return renderer_; }

 private:
  // One item as it is drawn this frame, in output pixels.
  struct Placed {
    SDL_Texture* texture = nullptr;
    bool upright = false;              // a turned sprite resampled upright: drawn without rotation
    float x = 0, y = 0, w = 0, h = 0;  // the quad before rotation
    float pivotX = 0, pivotY = 0;
    Rect uv;
    PixelRect clip;    // canvas and the item's own clip
    PixelRect bounds;  // every pixel the item can touch; empty when it is not drawn
  };

  Placed Place(const DrawItem& item, const PixelRect& canvas);
  // The upright picture of a turned sprite, kept while the same quad is drawn frame after frame.
  SDL_Texture* Turned(const std::string& source, SDL_Surface* picture, const TurnedQuad& quad);
  void ReleaseUnusedTurned();
  void Emit(const DrawItem& item, const Placed& placed);
  // The rectangles to redraw, from the last frame's items and this one's.
  std::vector<PixelRect> Damage(const DrawList& list) const;
  void DrawArea(const DrawList& list, const PixelRect& area);
  bool BeginTarget();
  void EndTarget();
  static int WatchEvents(void* self, SDL_Event* event);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextCache texts_;
  CanvasMapping mapping_;
  DrawList lastList_;
  std::vector<SDL_Texture*> lastTextures_;
  std::vector<Placed> lastPlaced_;
  std::vector<Placed> placed_;
  CanvasMapping drawnMapping_;
  bool hasDrawn_ = false;
  Keep keep_ = Keep::None;
  Redraw redraw_ = Redraw::Damaged;
  SDL_Texture* target_ = nullptr;  // Keep::Target only
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  // Set from SDL's event watch, which may run on the thread that queued the event.
  struct TurnedTexture {
    std::string source;
    SDL_Surface* picture;
    TurnedQuad quad;
    SDL_Texture* texture;
    std::uint64_t lastUsed;
  };
  std::vector<TurnedTexture> turned_;
  std::uint64_t frame_ = 0;
  bool resampleTurned_ = true;
  std::atomic<bool> invalid_{false};
  std::uint32_t windowId_ = 0;  // 0 for a renderer without a window
  FrameStats stats_;
};

}  // namespace engine
