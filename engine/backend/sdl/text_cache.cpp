#include "engine/backend/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/ui/line_breaks.h"

namespace engine {

namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int WrapAlign(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlign::Center:
      break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

// `text` with a '\n' wherever BreakLines wraps it at `wrapWidth` pixels; SDL_ttf, given no
// wrap length, then breaks only there. Its own wrapping keeps the space at the end of each
// wrapped line, which moves centred and right-aligned lines, and carries a word that fits to
// the next line when the space after it does not.
std::string WithLineBreaks(TTF_Font* font, const std::string& text, int wrapWidth) {
  const auto width = [font](std::string_view run) {
    int w = 0;
    return TTF_SizeUTF8(font, std::string(run).c_str(), &w, nullptr) == 0 ? w : 0;
  };
  std::string out;
  out.reserve(text.size() + 8);
  bool first = true;
  for (const std::string_view line : BreakLines(text, wrapWidth, width)) {
    if (!first) out += '\n';
    out += line;
    first = false;
  }
  return out;
}

}  // namespace

std::string FindFontPath(std::string_view configured) {
  // No fontconfig: the game ships no font and only needs one known face, so a short list of the
  // places distributions and users put it is enough.
  if (!configured.empty()) {
    std::string path(configured);
    if (IsFile(path)) return path;
    std::fprintf(stderr, "render: font %s not found, looking elsewhere\n", path.c_str());
  }
  if (const char* env = std::getenv("BK_FONT"); env != nullptr && IsFile(env)) return env;
  std::vector<std::string> candidates = {
      "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",  // Debian, Ubuntu (fonts-nanum)
      "/usr/share/fonts/nanum/NanumGothic.ttf",           // Fedora, Arch
      "/usr/share/fonts/naver-nanum/NanumGothic.ttf",     // openSUSE
      "/usr/local/share/fonts/NanumGothic.ttf",
  };
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    candidates.push_back(std::string(data) + "/fonts/NanumGothic.ttf");
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    candidates.push_back(std::string(home) + "/.local/share/fonts/NanumGothic.ttf");
    candidates.push_back(std::string(home) + "/.fonts/NanumGothic.ttf");
  }
  for (const std::string& path : candidates) {
    if (IsFile(path)) return path;
  }
  return {};
}

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontPath) : renderer_(renderer) {
  const std::string path = FindFontPath(fontPath);
  if (path.empty()) {
    std::fprintf(stderr,
                 "render: no NanumGothic font found (install fonts-nanum or set BK_FONT)\n");
    return;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "render: font engine failed to start (%s)\n", TTF_GetError());
    return;
  }
  ttfStarted_ = true;
  // The size is set per string with TTF_SetFontSize; one open face serves them all.
  font_ = TTF_OpenFont(path.c_str(), 32);
  if (font_ == nullptr) {
    std::fprintf(stderr, "render: cannot open font %s (%s)\n", path.c_str(), TTF_GetError());
  }
}

TextCache::~TextCache() {
  for (auto& [text, variants] : entries_) {
    for (const Variant& v : variants) {
      if (v.result.texture != nullptr) SDL_DestroyTexture(v.result.texture);
    }
  }
  if (font_ != nullptr) TTF_CloseFont(font_);
  if (ttfStarted_) TTF_Quit();  // reference-counted, so other caches keep theirs
}

TextTexture TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align) {
  if (font_ == nullptr || text.empty() || pixelSize < 1) return {};
  pixelSize = std::min(pixelSize, kMaxPixelSize);
  wrapWidth = std::max(wrapWidth, 0);
  std::vector<Variant>& variants = entries_[text];
  for (Variant& v : variants) {
    if (v.pixelSize == pixelSize && v.wrapWidth == wrapWidth && v.align == align) {
      v.lastUsed = frame_;
      return v.result;
    }
  }
  variants.push_back(
      {pixelSize, wrapWidth, align, Render(text, pixelSize, wrapWidth, align), frame_});
  return variants.back().result;
}

TextTexture TextCache::Render(const std::string& text, int pixelSize, int wrapWidth,
                              TextAlign align) {
  ++renderCount_;
  TTF_SetFontSize(font_, pixelSize);
  TTF_SetFontWrappedAlign(font_, WrapAlign(align));
  const std::string lines = wrapWidth > 0 ? WithLineBreaks(font_, text, wrapWidth) : text;
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font_, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  SDL_Texture* texture = nullptr;
  if (surface != nullptr) {
    texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (texture != nullptr) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  if (texture == nullptr) {
    // Labels change every frame in places (counters); one line is enough to notice.
    if (!reportedFailure_) {
      std::fprintf(stderr, "render: cannot draw text \"%.40s\" (%s)\n", text.c_str(),
                   SDL_GetError());
      reportedFailure_ = true;
    }
    if (surface != nullptr) SDL_FreeSurface(surface);
    return {};
  }
  TextTexture result{texture, surface->w, surface->h};
  SDL_FreeSurface(surface);
  return result;
}

void TextCache::BeginFrame() {
  ++frame_;
  if (holdAll_ || frame_ % 30 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    std::erase_if(it->second, [this](const Variant& v) {
      if (frame_ - v.lastUsed <= kKeepFrames) return false;
      if (v.result.texture != nullptr) SDL_DestroyTexture(v.result.texture);
      return true;
    });
    it = it->second.empty() ? entries_.erase(it) : std::next(it);
  }
}

int TextCache::Size() const {
  int n = 0;
  for (const auto& [text, variants] : entries_)
    n += static_cast<int>(variants.size());
  return n;
}

}  // namespace engine
