// Label textures: each string is rendered once per pixel size, wrap width and alignment, in
// white, and tinted when drawn. One font for all text: NanumGothic is the only face at hand that
// covers Latin, the Spanish accents and Hangul, and SDL_ttf has no fallback between faces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// The font file to use: `configured` when it names a file, else $BK_FONT, else NanumGothic in
// the usual Debian, Fedora and per-user font folders. Empty when none exists.
std::string FindFontPath(std::string_view configured = {});

struct TextTexture {
  SDL_Texture* texture = nullptr;  // white text on transparent; nullptr when nothing to draw
  int width = 0;                   // pixels
  int height = 0;                  // pixels, whole lines
};

class TextCache {
 public:
  static constexpr std::uint64_t kKeepFrames = 120;  // as TextureCache: unused this long, freed
  static constexpr int kMaxPixelSize = 512;

  // `renderer` must outlive the cache. Without a usable font, one line is logged and every Get
  // returns an empty TextTexture.
  TextCache(SDL_Renderer* renderer, const std::string& fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // `text` as UTF-8 at `pixelSize` (em height in pixels, clamped to kMaxPixelSize). With
  // `wrapWidth` > 0 lines also wrap to fit that many pixels (BreakLines: at spaces, within a
  // word only when it is wider than a line); with 0 only '\n' breaks. The texture is as wide
  // as the widest line, the lines aligned inside it by `align`. Empty text, sizes below 1 and text
  // SDL_ttf cannot render give an empty result (remembered, not retried). The texture lives as long
  // as TextureCache::Get's.
  TextTexture Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align);

  void BeginFrame();
  // From now on nothing is released before the cache is destroyed (benchmarks replaying
  // recorded frames keep every frame's textures).
  void HoldAll() { holdAll_ = true; }

  bool HasFont() const { return font_ != nullptr; }
  int RenderCount() const { return renderCount_; }  // strings rendered by SDL_ttf so far
  int Size() const;

 private:
  struct Variant {
    int pixelSize;
    int wrapWidth;
    TextAlign align;
    TextTexture result;
    std::uint64_t lastUsed;
  };

  TextTexture Render(const std::string& text, int pixelSize, int wrapWidth, TextAlign align);

  SDL_Renderer* renderer_;
  TTF_Font* font_ = nullptr;
  bool ttfStarted_ = false;
  bool reportedFailure_ = false;
  bool holdAll_ = false;
  std::unordered_map<std::string, std::vector<Variant>> entries_;
  std::uint64_t frame_ = 0;
  int renderCount_ = 0;
};

}  // namespace engine
