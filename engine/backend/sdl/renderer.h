// Draws a DrawList with an SDL_Renderer: the same code for the window (GPU or software) and for
// headless runs (software into memory). The list's shown area (the 640x1136 canvas, with
// the banner's strip below it while one shows) is letterboxed into the output:
// uniform scale, centred, black bars, nothing drawn over the bars.
//
// Where the previous frame survives (see Keep), only what changed is drawn again: software
// renderers keep their surface's pixels, and any renderer can be told to draw into a target
// texture that is copied out each frame (SetKeeping). GPU renderers keep nothing by default and
// draw every frame whole, which measured cheaper. A kept frame redraws the damaged rectangles:
// where an item that changed (moved, resized, recoloured, another picture or text, reordered,
// shown, hidden, clipped differently) was last frame and is now. Inside a damaged rectangle
// everything is redrawn from the clear colour, so the pixels equal a full redraw's. A frame equal
// to the last draws nothing. A resize, an exposure, a lost render target or a device reset
// redraws everything.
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
  // Software renderers turn sprites by steps of this many degrees: at the 180 pixels from its
  // pivot that the pet's layers reach in a 450x800 window, half a step moves a pixel by 0.4.
  static constexpr float kTurnStep = 0.25f;
  // A walk sways through its angles twice a second; a second's worth of turned pictures is kept.
  static constexpr std::uint64_t kTurnedKeepFrames = 60;
  static constexpr std::size_t kTurnedBudgetBytes = std::size_t{2} << 20;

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
  // Software renderers draw a turned sprite as an upright picture of it resampled once per
  // kTurnStep (see turned_sprite.h) rather than as two triangles, and a mirrored one from a
  // flipped copy of its texture; off, they turn with triangles and flip with SDL, like GPU
  // ones. The benchmark's bare replay needs the plain textures, hence the switch.
  void SetResampleTurned(bool on) { resampleTurned_ = on; }
  Keep Keeping() const { return keep_; }
  // Overrides what was chosen from the renderer's kind (Output for software renderers, None for
  // GPU ones). Output is only right for software renderers; Target works on any renderer with
  // render targets.
  void SetKeeping(Keep keep) { keep_ = keep; }
  const FrameStats& LastStats() const { return stats_; }
  // The output pixels the last Draw changed: the whole output for a whole frame, nothing for a
  // skipped one. A present that copies pixels out needs only these.
  const std::vector<PixelRect>& LastAreas() const { return areas_; }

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
    bool upright = false;              // drawn without rotation (resampled upright, or too
                                       // little turn to show)
    bool flipped = false;              // the texture already shows the picture mirrored
    bool filled = false;               // a fill placed on the whole pixels SDL will fill
    float x = 0, y = 0, w = 0, h = 0;  // the quad before rotation
    float pivotX = 0, pivotY = 0;
    Rect uv;
    PixelRect src;     // the texels an upright sprite copies, one to one; empty: all of them
    PixelRect clip;    // canvas and the item's own clip
    PixelRect bounds;  // every pixel the item can touch; empty when it is not drawn
  };

  // `layers`: the composed picture of TurnedLayers, turned in place of the item's own.
  Placed Place(const DrawItem& item, const PixelRect& canvas, SDL_Surface* layers = nullptr);
  void PlaceFill(Placed& p) const;
  // How many items from `first` on are layers of one turned picture (the pet's body, eyes and
  // clothes turn together): sprites with the same quad, turn, tint and clip. Fewer than two:
  // nothing to share.
  std::size_t TurnedLayers(const DrawList& list, std::size_t first) const;
  // Places `count` such layers as one: the layers composed upright once, that picture turned
  // once and drawn for the first item; the others draw nothing over the same bounds. False
  // (nothing placed) when their rasters differ in size.
  bool PlaceLayers(const DrawList& list, std::size_t first, std::size_t count,
                   const PixelRect& canvas);
  // The layers' rasters composed in order, kept as long as turned pictures are.
  SDL_Surface* Composed(const std::string& key, const std::vector<SDL_Surface*>& layers);
  // The upright picture of a turned sprite whose quad starts at the origin, and the pixels it
  // covers there. Kept for kTurnedKeepFrames after its last use, within kTurnedBudgetBytes, so
  // a sway that comes back to an angle finds it again wherever the sprite has moved.
  struct TurnedPicture {
    SDL_Texture* texture = nullptr;
    PixelRect box;
  };
  TurnedPicture Turned(const std::string& source, SDL_Surface* picture, const TurnedQuad& quad);
  void ReleaseOldTurned();
  void Emit(const DrawItem& item, const Placed& placed);
  static bool SameDrawing(const DrawItem& a, const Placed& pa, const DrawItem& b, const Placed& pb);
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
  // Upright pictures of turned sprites (software renderers), kept while a frame draws them.
  struct TurnedTexture {
    std::string source;
    int pictureWidth;
    int pictureHeight;
    TurnedQuad quad;
    TurnedPicture picture;
    std::uint64_t lastUsed;
  };
  std::vector<TurnedTexture> turned_;
  struct ComposedLayers {
    std::string key;  // the layers' sources, one a line
    SDL_Surface* surface;
    std::uint64_t lastUsed;
  };
  std::vector<ComposedLayers> composed_;
  std::uint64_t frame_ = 0;
  bool resampleTurned_ = true;
  bool software_ = false;
  // Set from SDL's event watch, which may run on the thread that queued the event.
  std::atomic<bool> invalid_{false};
  std::uint32_t windowId_ = 0;  // 0 for a renderer without a window
  FrameStats stats_;
  std::vector<PixelRect> areas_;
};

}  // namespace engine
