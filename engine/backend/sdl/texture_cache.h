// Art textures by path and pixel size, in bounded memory.
//
// A sprite must be drawn from a texture of exactly its pixel size: the renderer copies one texel
// to one pixel, which SDL does fastest and which looks the same however a frame is clipped. A
// picture drawn at one size is rasterised from its SVG at that size (a raster costs 0.3 ms at
// 64 px and 4.5 ms at 512 px). One whose size animates (the pet breathing, a button popping in)
// would need a raster per frame, so it is rasterised once per step of a square-root-of-two
// ladder, at the step just above the asked size, and that raster is scaled down to the asked
// size: at most 1.41 times down, which keeps the thick outlines sharp. A size asked for
// kSettleFrames frames in a row (the animation ended) gets its own raster again.
//
// Everything held counts against a budget of kScreensOfArt outputs' worth of pixels; over it,
// what was used longest ago goes first (never what the last two frames drew). A scaled texture
// goes once kScaledKeepFrames pass without it, or sooner when those not drawn last frame hold more
// than one output's pixels: long enough for a breathing or bouncing size to come back through
// the sizes it went out through, and draw them again without a new stretch.
// Unused for kKeepFrames, anything goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class PictureStore;

class TextureCache {
 public:
  // A texture unused for this many frames is released (two seconds at 60 frames per second).
  static constexpr std::uint64_t kKeepFrames = 120;
  // Larger requests are clamped: nothing on a 640x1136 canvas needs more, and a bad size must not
  // allocate gigabytes.
  static constexpr int kMaxSize = 4096;
  // The budget for pixels held (textures and the rasters they are scaled from): this many times
  // the output's own pixels, within kMinBudgetBytes..kMaxBudgetBytes. A 450x800 window gets
  // 8.2 MiB, which holds the room's art at that size.
  static constexpr int kScreensOfArt = 6;
  static constexpr std::size_t kMinBudgetBytes = std::size_t{4} << 20;
  static constexpr std::size_t kMaxBudgetBytes = std::size_t{64} << 20;
  static constexpr int kSettleFrames = 8;
  static constexpr std::uint64_t kScaledKeepFrames = 45;

  // `renderer` must outlive the cache; `artRoot` is the folder holding "<source>.svg|.png".
  TextureCache(SDL_Renderer* renderer, std::string artRoot);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `source` ("ui/btn_food", no extension), exactly width x height pixels
  // (clamped to 1..kMaxSize). Missing or unreadable art logs one line per path and returns
  // nullptr for good, without touching the disk again. The pointer stays valid until the second
  // BeginFrame that follows a frame without it being asked for, or the cache is destroyed.
  // `mirrored` asks for the picture flipped left to right, made so once: SDL's software renderer
  // would flip it through its rotation code on every copy.
  SDL_Texture* Get(const std::string& source, int width, int height, bool mirrored = false);
  // Whether every pixel of a texture from this cache is opaque: such a texture drawn without
  // transparency needs no blending.
  static bool IsOpaque(SDL_Texture* texture);

  // The raster a picture at width x height pixels is scaled from (ARGB8888, at least that size
  // up to the next ladder step; a PNG's own pixels), for drawing it some other way than as a
  // texture. nullptr as Get. Valid as long as a texture from Get would be.
  SDL_Surface* Picture(const std::string& source, int width, int height);

  // Starts a frame: releases scaled textures the last frame did not use, what has not been used
  // for kKeepFrames, and what was used longest ago while more than BudgetBytes are held.
  void BeginFrame();
  // From now on nothing is released or replaced before the cache is destroyed (benchmarks
  // replaying recorded frames keep every frame's textures).
  void HoldAll() { holdAll_ = true; }

  // The size of the ladder step a raster for `size` pixels is made at: the smallest of
  // 1, 2, 3, 4, 6, 8, 11, 16, 23, 32, 45, 64, 91, 128, 181, 256, 362, ... (powers of the square
  // root of two, rounded) that is not below `size`, clamped to 1..kMaxSize.
  static int StepAtOrAbove(int size);

  // Where "picture:N" sources (downloaded pictures) come from. Such a picture is scaled like a
  // PNG from its own pixels, and its textures go as soon as it has left the store.
  void SetPictures(std::weak_ptr<const PictureStore> pictures) { pictures_ = std::move(pictures); }

  // How many times art was read from disk (rasterised or decoded) since the cache was made.
  int LoadCount() const { return loadCount_; }
  // Textures currently held (rasters kept only to scale from are not counted).
  int Size() const;
  // Bytes of pixels held now, textures and rasters alike.
  std::size_t Bytes() const { return bytes_; }
  // The most bytes held at any time so far.
  std::size_t PeakBytes() const { return peakBytes_; }
  // The budget for the renderer's output as it is now.
  std::size_t BudgetBytes() const;

 private:
  struct Sized {
    int width = 0;
    int height = 0;
    bool mirrored = false;
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
    int streak = 0;       // frames in a row it was asked for
    bool scaled = false;  // scaled down from a step raster rather than rasterised at its size
  };
  struct Step {
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;  // ARGB8888
    std::uint64_t lastUsed = 0;
  };
  struct Entry {
    bool missing = false;
    bool isPng = false;      // the decoded file is the one raster every size is scaled from
    bool sizedOnce = false;  // a raster at an asked size was made: later sizes use the ladder
    float aspect = 0;        // the picture's width over its height, once a raster showed it
    std::vector<Sized> sizes;
    std::vector<Step> steps;
  };

  static int CoverWidth(const Entry& entry, int width, int height);
  static int CoverHeight(const Entry& entry, int width, int height);
  // A raster of `source` at exactly width x height (a PNG: its own size), or nullptr (logged,
  // entry marked missing).
  SDL_Surface* Rasterise(const std::string& source, Entry& entry, int width, int height);
  // A texture of `surface`, flipped left to right first when `mirrored` (which changes it).
  SDL_Texture* Upload(SDL_Surface* surface, bool mirrored = false);
  // A texture at exactly width x height: its own raster the first time the source is asked for,
  // after that scaled from a ladder step; `scaled` says which.
  SDL_Texture* MakeSized(const std::string& source, Entry& entry, int width, int height,
                         bool mirrored, bool& scaled);
  // The ladder step for width x height (the PNG's one raster), made when missing.
  Step* StepFor(const std::string& source, Entry& entry, int width, int height);
  void ShrinkToBudget();
  // A copy of the downloaded picture `source` as a raster, or nullptr while it is not in the
  // store.
  SDL_Surface* PictureRaster(const std::string& source) const;
  // Frees everything `entry` holds.
  void Release(Entry& entry);

  SDL_Renderer* renderer_;
  std::string artRoot_;
  std::unordered_map<std::string, Entry> entries_;
  std::weak_ptr<const PictureStore> pictures_;
  std::uint64_t frame_ = 0;
  int loadCount_ = 0;
  std::size_t bytes_ = 0;
  std::size_t peakBytes_ = 0;
  bool holdAll_ = false;
};

}  // namespace engine
