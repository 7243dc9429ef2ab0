// Draws a DrawList with an SDL_Renderer: the same code for the window (GPU or software) and for
// headless runs (software into memory). The 640x1136 canvas is letterboxed into the output:
// uniform scale, centred, black bars, nothing drawn over the bars.
#pragma once

#include <string>
#include <vector>

#include "engine/backend/sdl/canvas_mapping.h"
#include "engine/backend/sdl/text_cache.h"
#include "engine/backend/sdl/texture_cache.h"
#include "engine/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlRenderer {
 public:
  // `renderer` must outlive this object and is not destroyed by it. Art resolves under
  // `artRoot`; `fontPath` may be empty (see FindFontPath).
  SdlRenderer(SDL_Renderer* renderer, std::string artRoot, const std::string& fontPath = {});
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Clears the whole output and draws `list` in order. Does not present. Items with a size that
  // is not positive or not finite, or fully transparent, are skipped. A Sprite with an empty
  // source is drawn as a Solid (an image without a picture is a plain coloured rectangle).
  void Draw(const DrawList& list);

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
  void DrawOne(const DrawItem& item, SDL_Texture*& used);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextCache texts_;
  CanvasMapping mapping_;
  DrawList lastList_;
  std::vector<SDL_Texture*> lastTextures_;
  bool hasDrawn_ = false;
};

}  // namespace engine
