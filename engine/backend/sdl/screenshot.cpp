/*
 * Both functions end in one PNG writer: the renderer variant copies the frame into a temporary
 * surface and hands that on, so a failed write is logged once, by SaveSurfacePng.
 */
#include "engine/backend/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

namespace engine {

bool SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
  if (surface == nullptr) {
    std::fprintf(stderr, "render: no frame to save as %s\n", path.c_str());
    return false;
  }
  if (IMG_SavePNG(surface, path.c_str()) != 0) {
    std::fprintf(stderr, "render: cannot save screenshot %s (%s)\n", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

bool SaveRendererPng(SDL_Renderer* renderer, const std::string& path) {
  int w = 0;
  int h = 0;
  if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    std::fprintf(stderr, "render: no frame to save as %s\n", path.c_str());
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // The null rectangle selects the whole output, and the surface's own pitch is passed because its
  // rows may be padded.
  if (surface == nullptr || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                 surface->pixels, surface->pitch) != 0) {
    std::fprintf(stderr, "render: cannot read the frame for %s (%s)\n", path.c_str(),
                 SDL_GetError());
    // Creation may have failed, leaving this null, which SDL_FreeSurface ignores.
    SDL_FreeSurface(surface);
    return false;
  }
  const bool ok = SaveSurfacePng(surface, path);
  // SaveSurfacePng never frees its argument, so the copy is released here either way.
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine
