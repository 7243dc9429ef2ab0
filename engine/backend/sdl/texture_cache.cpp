#include "engine/backend/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/gfx/picture_store.h"
#include "engine/io/xml_check.h"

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

constexpr std::size_t kBytesPerPixel = 4;

// Marks textures with no transparent pixel (their user data points here).
char opaqueMark;

bool AllOpaque(const SDL_Surface* surface) {
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if (row[x] < 0xff000000u) return false;
    }
  }
  return true;
}

std::size_t PixelBytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel;
}

// Scaling needs both sides in one layout; ARGB8888 is also what the software renderer blends
// fastest.
SDL_Surface* ToArgb(SDL_Surface* surface) {
  if (surface == nullptr || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  return converted;
}

// Scales `surface` (ARGB8888) to exactly width x height, freeing it; nullptr when memory runs
// out.
SDL_Surface* StretchTo(SDL_Surface* surface, int width, int height) {
  SDL_Surface* sized =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (sized != nullptr && SDL_SoftStretchLinear(surface, nullptr, sized, nullptr) != 0)
    SDL_BlitScaled(surface, nullptr, sized, nullptr);
  SDL_FreeSurface(surface);
  return sized;
}

}  // namespace

// The size to ask the rasteriser for so that its proportional fit covers width x height.
int TextureCache::CoverWidth(const Entry& entry, int width, int height) {
  if (entry.aspect <= 0) return width;
  return std::clamp(static_cast<int>(std::ceil(static_cast<float>(height) * entry.aspect)), width,
                    kMaxSize);
}
int TextureCache::CoverHeight(const Entry& entry, int width, int height) {
  if (entry.aspect <= 0) return height;
  return std::clamp(static_cast<int>(std::ceil(static_cast<float>(width) / entry.aspect)), height,
                    kMaxSize);
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::string artRoot)
    : renderer_(renderer), artRoot_(std::move(artRoot)) {}

bool TextureCache::IsOpaque(SDL_Texture* texture) {
  return texture != nullptr && SDL_GetTextureUserData(texture) == &opaqueMark;
}

TextureCache::~TextureCache() {
  for (auto& [source, entry] : entries_)
    Release(entry);
}

void TextureCache::Release(Entry& entry) {
  for (const Sized& s : entry.sizes) {
    SDL_DestroyTexture(s.texture);
    bytes_ -= PixelBytes(s.width, s.height);
  }
  for (const Step& s : entry.steps) {
    SDL_FreeSurface(s.surface);
    bytes_ -= PixelBytes(s.width, s.height);
  }
  entry.sizes.clear();
  entry.steps.clear();
}

int TextureCache::StepAtOrAbove(int size) {
  size = std::clamp(size, 1, kMaxSize);
  for (int k = 0;; ++k) {
    const int step = static_cast<int>(std::lround(std::pow(2.0, k / 2.0)));
    if (step >= size) return std::min(step, kMaxSize);
  }
}

SDL_Texture* TextureCache::Get(const std::string& source, int width, int height, bool mirrored) {
  width = std::clamp(width, 1, kMaxSize);
  height = std::clamp(height, 1, kMaxSize);
  auto [it, inserted] = entries_.try_emplace(source);
  Entry& entry = it->second;
  if (entry.missing) return nullptr;
  for (Sized& s : entry.sizes) {
    if (s.width != width || s.height != height || s.mirrored != mirrored) continue;
    if (s.lastUsed + 1 == frame_) ++s.streak;
    if (s.lastUsed + 1 < frame_) s.streak = 1;
    s.lastUsed = frame_;
    if (s.scaled && !entry.isPng && !holdAll_ && s.streak >= kSettleFrames) {
      // The size has settled: a raster of its own is sharper than a scaled step.
      s.scaled = false;
      if (SDL_Surface* raster = Rasterise(source, entry, width, height)) {
        SDL_Texture* texture = Upload(raster, mirrored);
        SDL_FreeSurface(raster);
        if (texture != nullptr) {
          SDL_DestroyTexture(s.texture);
          s.texture = texture;
        }
      }
    }
    return s.texture;
  }
  bool scaled = false;
  SDL_Texture* texture = MakeSized(source, entry, width, height, mirrored, scaled);
  if (texture == nullptr) return nullptr;
  entry.sizes.push_back({width, height, mirrored, texture, frame_, 1, scaled});
  bytes_ += PixelBytes(width, height);
  peakBytes_ = std::max(peakBytes_, bytes_);
  return texture;
}

SDL_Texture* TextureCache::MakeSized(const std::string& source, Entry& entry, int width, int height,
                                     bool mirrored, bool& scaled) {
  if (!entry.sizedOnce && entry.steps.empty()) {
    SDL_Surface* raster = Rasterise(source, entry, width, height);
    if (raster == nullptr) return nullptr;
    if (!entry.isPng) {
      entry.sizedOnce = true;
      SDL_Texture* texture = Upload(raster, mirrored);
      SDL_FreeSurface(raster);
      return texture;
    }
    entry.steps.push_back({raster->w, raster->h, raster, frame_});
    bytes_ += PixelBytes(raster->w, raster->h);
  }

  Step* step = StepFor(source, entry, width, height);
  if (step == nullptr) return nullptr;
  const bool exact = step->width == width && step->height == height;
  if (exact && !mirrored) return Upload(step->surface);

  SDL_Surface* copy = SDL_DuplicateSurface(step->surface);
  SDL_Surface* sized = copy != nullptr && !exact ? StretchTo(copy, width, height) : copy;
  if (sized == nullptr) return nullptr;
  scaled = !exact;
  SDL_Texture* texture = Upload(sized, mirrored);
  SDL_FreeSurface(sized);
  return texture;
}

TextureCache::Step* TextureCache::StepFor(const std::string& source, Entry& entry, int width,
                                          int height) {
  // A PNG has the one raster it was decoded at; an SVG one per ladder step.
  if (entry.isPng) {
    if (entry.steps.empty()) return nullptr;
    entry.steps.front().lastUsed = frame_;
    return &entry.steps.front();
  }
  const int sw = StepAtOrAbove(width);
  const int sh = StepAtOrAbove(height);
  for (Step& s : entry.steps) {
    if (s.width == sw && s.height == sh) {
      s.lastUsed = frame_;
      return &s;
    }
  }
  // A source not seen before may turn out to be a PNG here: it keeps its own size.
  SDL_Surface* raster = Rasterise(source, entry, sw, sh);
  if (raster == nullptr) return nullptr;
  entry.steps.push_back({raster->w, raster->h, raster, frame_});
  bytes_ += PixelBytes(raster->w, raster->h);
  peakBytes_ = std::max(peakBytes_, bytes_);
  return &entry.steps.back();
}

SDL_Surface* TextureCache::Picture(const std::string& source, int width, int height) {
  width = std::clamp(width, 1, kMaxSize);
  height = std::clamp(height, 1, kMaxSize);
  Entry& entry = entries_[source];
  if (entry.missing) return nullptr;
  Step* step = StepFor(source, entry, width, height);
  return step != nullptr ? step->surface : nullptr;
}

SDL_Surface* TextureCache::Rasterise(const std::string& source, Entry& entry, int width,
                                     int height) {
  if (!IsSafeSource(source)) {
    std::fprintf(stderr, "render: art path refused: %s\n", source.c_str());
    entry.missing = true;
    return nullptr;
  }
  if (PictureStore::IsPictureSource(source)) {
    // Not yet arrived or already let go: nothing to draw, and worth no line.
    entry.isPng = true;
    SDL_Surface* raster = PictureRaster(source);
    if (raster != nullptr) ++loadCount_;
    return raster;
  }
  const std::string base = artRoot_ + "/" + source;
  std::error_code ec;
  SDL_Surface* surface = nullptr;
  std::string file;
  if (std::filesystem::is_regular_file(base + ".svg", ec)) {
    file = base + ".svg";
    surface =
        RasteriseSvg(file, CoverWidth(entry, width, height), CoverHeight(entry, width, height));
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
  surface = ToArgb(surface);
  const bool first = entry.aspect <= 0;
  if (surface != nullptr && first)
    entry.aspect = static_cast<float>(surface->w) / static_cast<float>(surface->h);
  if (surface != nullptr && !entry.isPng && (surface->w != width || surface->h != height)) {
    // The rasteriser keeps the picture's proportions and fits it inside the size asked for. A
    // quad of other proportions (a squash) needs it stretched: rasterise large enough to cover
    // the quad, then scale down to exactly its size.
    if (first && (surface->w < width || surface->h < height)) {
      SDL_FreeSurface(surface);
      ++loadCount_;
      surface = ToArgb(
          RasteriseSvg(file, CoverWidth(entry, width, height), CoverHeight(entry, width, height)));
    }
    if (surface != nullptr) surface = StretchTo(surface, width, height);
  }
  if (surface == nullptr) {
    std::fprintf(stderr, "render: unreadable art %s (%s)\n", file.c_str(), SDL_GetError());
    entry.missing = true;
  }
  return surface;
}

SDL_Texture* TextureCache::Upload(SDL_Surface* surface, bool mirrored) {
  const bool argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (mirrored && argb) {
    for (int y = 0; y < surface->h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                   y * surface->pitch);
      std::reverse(row, row + surface->w);
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (texture == nullptr) {
    std::fprintf(stderr, "render: cannot make a texture (%s)\n", SDL_GetError());
    return nullptr;
  }
  // Opaque art (the room's walls) is copied rather than blended.
  const bool opaque = argb && AllOpaque(surface);
  if (opaque) SDL_SetTextureUserData(texture, &opaqueMark);
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

SDL_Surface* TextureCache::PictureRaster(const std::string& source) const {
  const auto pictures = pictures_.lock();
  const WebImage* image = pictures ? pictures->Find(source) : nullptr;
  if (!image || image->empty()) return nullptr;
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image->rgba.data()), image->width, image->height, 32,
      image->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (view == nullptr) return nullptr;
  // A copy of its own: the store may let the picture go while the raster is still held.
  SDL_Surface* raster = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(view);
  return raster;
}

void TextureCache::BeginFrame() {
  ++frame_;
  if (holdAll_) return;
  // A downloaded picture's textures go with the picture: its pixels are gone and its name
  // never comes back.
  const auto pictures = pictures_.lock();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (PictureStore::IsPictureSource(it->first) && !(pictures && pictures->Find(it->first))) {
      Release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // A picture whose size animates leaves a scaled texture behind every frame: kept for
  // kScaledKeepFrames, the most recent first, up to one output's worth beyond the last frame's.
  std::vector<std::pair<std::uint64_t, std::size_t>> scaled;  // last used, bytes
  for (const auto& [source, entry] : entries_) {
    for (const Sized& s : entry.sizes) {
      if (s.scaled && s.lastUsed + 1 < frame_)
        scaled.emplace_back(s.lastUsed, PixelBytes(s.width, s.height));
    }
  }
  std::sort(scaled.begin(), scaled.end(), std::greater<>());
  std::uint64_t oldestKept = frame_ > kScaledKeepFrames ? frame_ - kScaledKeepFrames : 0;
  const std::size_t allowance = BudgetBytes() / kScreensOfArt;
  std::size_t held = 0;
  for (const auto& [lastUsed, bytes] : scaled) {
    held += bytes;
    if (held > allowance) {
      oldestKept = std::max(oldestKept, lastUsed + 1);
      break;
    }
  }
  for (auto& [source, entry] : entries_) {
    std::erase_if(entry.sizes, [&](const Sized& s) {
      if (!s.scaled || s.lastUsed + 1 >= frame_ || s.lastUsed >= oldestKept) return false;
      SDL_DestroyTexture(s.texture);
      bytes_ -= PixelBytes(s.width, s.height);
      return true;
    });
  }
  // A sweep every half second is plenty for what time alone lets go.
  if (frame_ % 30 == 0) {
    for (auto& [source, entry] : entries_) {
      std::erase_if(entry.sizes, [this](const Sized& s) {
        if (frame_ - s.lastUsed <= kKeepFrames) return false;
        SDL_DestroyTexture(s.texture);
        bytes_ -= PixelBytes(s.width, s.height);
        return true;
      });
      std::erase_if(entry.steps, [this](const Step& s) {
        if (frame_ - s.lastUsed <= kKeepFrames) return false;
        SDL_FreeSurface(s.surface);
        bytes_ -= PixelBytes(s.width, s.height);
        return true;
      });
    }
  }
  if (bytes_ > BudgetBytes()) ShrinkToBudget();
}

std::size_t TextureCache::BudgetBytes() const {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return kMinBudgetBytes;
  return std::clamp(PixelBytes(std::max(w, 0), std::max(h, 0)) * kScreensOfArt, kMinBudgetBytes,
                    kMaxBudgetBytes);
}

void TextureCache::ShrinkToBudget() {
  // Oldest first, and never what the last frame drew: the renderer still holds those.
  struct Candidate {
    std::uint64_t lastUsed;
    Entry* entry;
    bool step;
    int width;
    int height;
    bool mirrored;
  };
  std::vector<Candidate> old;
  for (auto& [source, entry] : entries_) {
    for (const Sized& s : entry.sizes) {
      if (s.lastUsed + 1 < frame_)
        old.push_back({s.lastUsed, &entry, false, s.width, s.height, s.mirrored});
    }
    for (const Step& s : entry.steps) {
      if (s.lastUsed + 1 < frame_)
        old.push_back({s.lastUsed, &entry, true, s.width, s.height, false});
    }
  }
  std::sort(old.begin(), old.end(),
            [](const Candidate& a, const Candidate& b) { return a.lastUsed < b.lastUsed; });
  const std::size_t budget = BudgetBytes();
  for (const Candidate& c : old) {
    if (bytes_ <= budget) break;
    if (c.step) {
      std::erase_if(c.entry->steps, [&](const Step& s) {
        if (s.width != c.width || s.height != c.height) return false;
        SDL_FreeSurface(s.surface);
        bytes_ -= PixelBytes(c.width, c.height);
        return true;
      });
    } else {
      std::erase_if(c.entry->sizes, [&](const Sized& s) {
        if (s.width != c.width || s.height != c.height || s.mirrored != c.mirrored) return false;
        SDL_DestroyTexture(s.texture);
        bytes_ -= PixelBytes(c.width, c.height);
        return true;
      });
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
