// The page's present: a software frame's changed areas go from the window's surface into one
// ImageData kept for the canvas, and only those areas are put on the canvas. SDL's present
// would convert the whole surface and put all of it, every frame, for an animation that
// changes a few thousand pixels. Other renderers present as SDL does.
#include <SDL.h>
#include <emscripten.h>

#include "engine/backend/sdl/frame_present.h"

namespace engine {

namespace {

// clang-format off
// The surface is 32-bit with red in the low byte and an unused top byte: the same bytes as
// ImageData's RGBA once that byte is made opaque. A new surface size, or another canvas, starts
// a new ImageData, copied whole. The canvas is opaque (the game's picture covers it); keeping it
// in memory instead (willReadFrequently) made putting cheaper but the page's frames dearer.
EM_JS(void, BkPutArea, (const void* pixels, int width, int height, int pitch, int x, int y,
                        int w, int h), {
  const canvas = Module.canvas;
  let shown = Module.bkShown;
  if (!shown || shown.canvas !== canvas || shown.image.width !== width ||
      shown.image.height !== height) {
    const context = canvas.getContext("2d", { alpha: false });
    const image = context.createImageData(width, height);
    if (shown) shown.watch.disconnect();
    shown = Module.bkShown = { canvas, context, image, words: new Uint32Array(image.data.buffer) };
    // Setting a canvas's size, even to the same, clears it, and a still screen presents
    // nothing more: the kept frame goes back at once.
    shown.watch = new MutationObserver(() => {
      if (canvas.width === width && canvas.height === height) context.putImageData(image, 0, 0);
    });
    shown.watch.observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });
    x = 0; y = 0; w = width; h = height;
  }
  const words = shown.words;
  const stride = pitch >> 2;
  for (let row = y; row < y + h; ++row) {
    const from = (pixels >> 2) + row * stride + x;
    const to = row * width + x;
    words.set(HEAPU32.subarray(from, from + w), to);
    for (let i = to; i < to + w; ++i) words[i] |= 0xff000000;
  }
  shown.context.putImageData(shown.image, 0, 0, x, y, w, h);
});
// clang-format on

}  // namespace

void PresentFrame(SDL_Renderer* renderer, const std::vector<PixelRect>& changed) {
  SDL_RendererInfo info{};
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  if (window == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 ||
      (info.flags & SDL_RENDERER_SOFTWARE) == 0) {
    SDL_RenderPresent(renderer);
    return;
  }
  // The software renderer draws into the window's surface once its queued commands run.
  SDL_RenderFlush(renderer);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) {
    SDL_RenderPresent(renderer);
    return;
  }
  const PixelRect whole{0, 0, surface->w, surface->h};
  for (const PixelRect& area : changed) {
    const PixelRect inside = Intersect(area, whole);
    if (inside.Empty()) continue;
    BkPutArea(surface->pixels, surface->w, surface->h, surface->pitch, inside.x, inside.y, inside.w,
              inside.h);
  }
}

}  // namespace engine
