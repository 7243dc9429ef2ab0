#include "engine/backend/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include "engine/io/xml_check.h"
#include "engine/net/picture_store.h"

namespace engine {

namespace {

// Art paths come from game data; anything that could leave the art folder is refused.
bool IsSafeSource(const std::string& source) {
  const std::filesystem::path path(source);
  if (source.empty() || path.is_absolute()) return false;
  return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
}

SDL_Surface* RasteriseSvg(const std::string& file, int width, int height) {
  std::size_t size = 0;
  void* data = SDL_LoadFile(file.c_str(), &size);
  if (data == nullptr) return nullptr;
  // SDL_image 2.6 leaks its parse result when handed something that is not SVG at all, so a
  // damaged file is turned away before it gets there.
  const std::string_view text(static_cast<const char*>(data), size);
  SDL_Surface* surface = nullptr;
  if (text.find("<svg") == std::string_view::npos || !IsWellFormedXml(text)) {
    SDL_SetError("not an SVG file");
  } else if (SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size))) {
    surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
  }
  SDL_free(data);
  return surface;
}

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture != nullptr) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string artRoot)
    : renderer_(renderer), artRoot_(std::move(artRoot)) {}

TextureCache::~TextureCache() {
  for (auto& [source, entry] : entries_) {
    for (const Sized& s : entry.sizes)
      SDL_DestroyTexture(s.texture);
  }
}

SDL_Texture* TextureCache::Get(const std::string& source, int width, int height) {
  width = std::clamp(width, 1, kMaxSize);
  height = std::clamp(height, 1, kMaxSize);
  if (PictureStore::IsPictureSource(source)) {
    auto [it, inserted] = entries_.try_emplace(source);
    if (!it->second.sizes.empty()) {
      it->second.sizes.front().lastUsed = frame_;
      return it->second.sizes.front().texture;
    }
    return LoadPicture(source, it->second);
  }
  auto [it, inserted] = entries_.try_emplace(source);
  Entry& entry = it->second;
  if (entry.missing) return nullptr;
  for (Sized& s : entry.sizes) {
    if (entry.isPng || (s.width == width && s.height == height)) {
      s.lastUsed = frame_;
      return s.texture;
    }
  }
  return Load(source, entry, width, height);
}

SDL_Texture* TextureCache::Load(const std::string& source, Entry& entry, int width, int height) {
  if (!IsSafeSource(source)) {
    std::fprintf(stderr, "render: art path refused: %s\n", source.c_str());
    entry.missing = true;
    return nullptr;
  }
  const std::string base = artRoot_ + "/" + source;
  std::error_code ec;
  SDL_Surface* surface = nullptr;
  std::string file;
  if (std::filesystem::is_regular_file(base + ".svg", ec)) {
    file = base + ".svg";
    surface = RasteriseSvg(file, width, height);
  } else if (std::filesystem::is_regular_file(base + ".png", ec)) {
    file = base + ".png";
    entry.isPng = true;
    surface = IMG_Load(file.c_str());
  } else {
    std::fprintf(stderr, "render: missing art %s\n", source.c_str());
    entry.missing = true;
    return nullptr;
  }
  ++loadCount_;
  SDL_Texture* texture = surface != nullptr ? MakeTexture(renderer_, surface) : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "render: unreadable art %s (%s)\n", file.c_str(), SDL_GetError());
    entry.missing = true;
    return nullptr;
  }
  entry.sizes.push_back({width, height, texture, frame_});
  return texture;
}

SDL_Texture* TextureCache::LoadPicture(const std::string& source, Entry& entry) {
  const auto pictures = pictures_.lock();
  const WebImage* image = pictures ? pictures->Find(source) : nullptr;
  if (!image || image->empty()) return nullptr;  // released: an Image still naming it draws none
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image->rgba.data()), image->width, image->height, 32,
      image->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  ++loadCount_;
  entry.sizes.push_back({image->width, image->height, texture, frame_});
  return texture;
}

void TextureCache::BeginFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;  // a sweep every half second is plenty
  const auto pictures = pictures_.lock();
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& [source, entry] = *it;
    // A picture's texture goes with the picture: its pixels are gone and its name never returns.
    const bool pictureGone =
        PictureStore::IsPictureSource(source) && (!pictures || !pictures->Find(source));
    std::erase_if(entry.sizes, [&](const Sized& s) {
      if (!pictureGone && frame_ - s.lastUsed <= kKeepFrames) return false;
      SDL_DestroyTexture(s.texture);
      return true;
    });
    if (pictureGone) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

int TextureCache::Size() const {
  int n = 0;
  for (const auto& [source, entry] : entries_)
    n += static_cast<int>(entry.sizes.size());
  return n;
}

}  // namespace engine
