// Headless drawing: a software renderer over a surface in memory, no window and no display
// needed (works with SDL_VIDEODRIVER unset or "dummy"). The same SdlRenderer draws into it, so a
// headless screenshot shows what the window would.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/backend/sdl/renderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(Pixel, Pixel) = default;
};

class OffscreenTarget {
 public:
  // Sizes default to the canvas, so canvas units are pixels. Returns nullptr with one line on
  // stderr when the sizes are not positive or memory runs out.
  static std::unique_ptr<OffscreenTarget> Create(std::string artRoot,
                                                 const std::string& fontPath = {},
                                                 int width = static_cast<int>(kCanvasWidth),
                                                 int height = static_cast<int>(kCanvasHeight));
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Draws `list` into memory; the frame then stays until the next Draw.
  void Draw(const DrawList& list);
  // The current frame as PNG (see SaveSurfacePng for failures).
  bool SavePng(const std::string& path);
  // The pixel at (x, y) in output pixels from the top left; nullopt outside the surface.
  std::optional<Pixel> ReadPixel(int x, int y);
  // The first pixel (x, y), in reading order, where this frame and `other`'s differ; nullopt
  // when they are equal. Targets of different sizes differ at (0, 0).
  std::optional<std::pair<int, int>> FirstDifference(OffscreenTarget& other);

  SdlRenderer& Renderer() { return *renderer_; }
  SDL_Renderer* Raw() const { return sdlRenderer_; }
  int Width() const;
  int Height() const;

 private:
  OffscreenTarget(SDL_Surface* surface, SDL_Renderer* renderer);

  SDL_Surface* surface_;
  SDL_Renderer* sdlRenderer_;
  std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
