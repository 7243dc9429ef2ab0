// Art textures by path and pixel size. An SVG is rasterised once per size it is drawn at (a
// raster costs 0.3 ms at 64 px and 4.5 ms at 512 px, far more than drawing it); a PNG is decoded
// once at its own size and scaled when drawn. Textures not used for a while are released, so a
// sprite whose size animates does not keep every intermediate raster alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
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

  // `renderer` must outlive the cache; `artRoot` is the folder holding "<source>.svg|.png".
  TextureCache(SDL_Renderer* renderer, std::string artRoot);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `source` ("ui/btn_food", no extension) at width x height pixels (clamped to
  // 1..kMaxSize). Missing or unreadable art logs one line per path and returns nullptr for good,
  // without touching the disk again. The pointer stays valid until kKeepFrames frames pass
  // without it being asked for, or the cache is destroyed.
  SDL_Texture* Get(const std::string& source, int width, int height);

  // Starts a frame: textures not asked for in the last kKeepFrames frames are released.
  void BeginFrame();

  // Where "picture:N" sources (downloaded pictures) come from. Such a texture is made once at
  // the picture's own size, and goes as soon as the picture has left the store.
  void SetPictures(std::weak_ptr<const PictureStore> pictures) { pictures_ = std::move(pictures); }

  // How many times art was read from disk (rasterised or decoded) since the cache was made.
  int LoadCount() const { return loadCount_; }
  // Textures currently held.
  int Size() const;

 private:
  struct Sized {
    int width;
    int height;
    SDL_Texture* texture;
    std::uint64_t lastUsed;
  };
  struct Entry {
    bool missing = false;
    bool isPng = false;  // one texture at its own size serves every requested size
    std::vector<Sized> sizes;
  };

  SDL_Texture* Load(const std::string& source, Entry& entry, int width, int height);
  SDL_Texture* LoadPicture(const std::string& source, Entry& entry);

  SDL_Renderer* renderer_;
  std::string artRoot_;
  std::unordered_map<std::string, Entry> entries_;
  std::weak_ptr<const PictureStore> pictures_;
  std::uint64_t frame_ = 0;
  int loadCount_ = 0;
};

}  // namespace engine
