#include "engine/backend/sdl/offscreen_target.h"

#include <SDL.h>

#include <cstdio>

#include "engine/backend/sdl/screenshot.h"

namespace engine {

// No SDL_Init: a software renderer over a surface needs no subsystem, and initialising video
// would ask for a display that headless runs do not have.
std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(std::string artRoot,
                                                         const std::string& fontPath, int width,
                                                         int height) {
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "render: offscreen size %dx%d refused\n", width, height);
    return nullptr;
  }
  // ARGB8888 is the software renderer's native layout: its blend loops have fast paths for it.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "render: cannot make an offscreen target (%s)\n", SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  std::unique_ptr<OffscreenTarget> target(new OffscreenTarget(surface, renderer));
  target->renderer_ = std::make_unique<SdlRenderer>(renderer, std::move(artRoot), fontPath);
  return target;
}

OffscreenTarget::OffscreenTarget(SDL_Surface* surface, SDL_Renderer* renderer)
    : surface_(surface), sdlRenderer_(renderer) {}

OffscreenTarget::~OffscreenTarget() {
  renderer_.reset();  // its textures belong to the SDL renderer, so they go first
  SDL_DestroyRenderer(sdlRenderer_);
  SDL_FreeSurface(surface_);
}

void OffscreenTarget::Draw(const DrawList& list) {
  renderer_->Draw(list);
  // SDL batches draw calls; the pixels are only in the surface once the batch is flushed.
  SDL_RenderFlush(sdlRenderer_);
}

bool OffscreenTarget::SavePng(const std::string& path) {
  return SaveSurfacePng(surface_, path);
}

std::optional<Pixel> OffscreenTarget::ReadPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return std::nullopt;
  SDL_RenderFlush(sdlRenderer_);
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 value = 0;
  SDL_memcpy(&value, row + x * 4, sizeof value);
  Pixel p;
  SDL_GetRGBA(value, surface_->format, &p.r, &p.g, &p.b, &p.a);
  return p;
}

std::optional<std::pair<int, int>> OffscreenTarget::FirstDifference(OffscreenTarget& other) {
  SDL_RenderFlush(sdlRenderer_);
  SDL_RenderFlush(other.sdlRenderer_);
  const SDL_Surface* a = surface_;
  const SDL_Surface* b = other.surface_;
  if (a->w != b->w || a->h != b->h) return std::pair{0, 0};
  const std::size_t rowBytes = static_cast<std::size_t>(a->w) * 4;
  for (int y = 0; y < a->h; ++y) {
    const auto* rowA = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const auto* rowB = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    if (SDL_memcmp(rowA, rowB, rowBytes) == 0) continue;
    for (int x = 0; x < a->w; ++x) {
      if (SDL_memcmp(rowA + x * 4, rowB + x * 4, 4) != 0) return std::pair{x, y};
    }
  }
  return std::nullopt;
}

int OffscreenTarget::Width() const {
  return surface_->w;
}
int OffscreenTarget::Height() const {
  return surface_->h;
}

}  // namespace engine
