#include "engine/backend/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/backend/sdl/screenshot.h"

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The GL_RENDERER string of the context SDL's renderer just made current, or "" when the
// renderer is not OpenGL.
std::string GlRendererString(const char* rendererName) {
  if (rendererName == nullptr || std::strncmp(rendererName, "opengl", 6) != 0) return {};
  if (SDL_GL_GetCurrentContext() == nullptr) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return {};
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* value = getString(kGlRenderer);
  return value != nullptr ? reinterpret_cast<const char*>(value) : "";
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  // Without this hint SDL presents the software frame through an OpenGL texture, which under a
  // CPU rasteriser costs 11.6 ms a frame for clear-and-present instead of 0.3 ms. SDL reads it
  // once, when the window's first framebuffer is made, so it goes before the renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::optional<RendererChoice> ParseRendererChoice(std::string_view text) {
  if (text == "auto") return RendererChoice::Auto;
  if (text == "gpu") return RendererChoice::Gpu;
  if (text == "software") return RendererChoice::Software;
  return std::nullopt;
}

bool IsSoftwareGlRenderer(std::string_view glRenderer) {
  const std::string name = Lower(glRenderer);
  // swrast calls itself "Software Rasterizer" in GL_RENDERER.
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(cpu) != std::string::npos) return true;
  }
  return false;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render: no display (%s); --headless runs without one\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> self(new SdlWindow());
  self->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, 1), std::max(options.height, 1),
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (self->window_ == nullptr) {
    std::fprintf(stderr, "render: cannot open a window (%s)\n", SDL_GetError());
    return nullptr;  // the destructor closes the video subsystem
  }

  // The probe: make the GPU renderer and ask OpenGL who draws. A machine without a GPU still
  // has an "accelerated" OpenGL renderer through Mesa's CPU rasterisers, and SDL's own software
  // renderer is much faster than those for our flat 2D quads, so "auto" swaps to it then. Probing
  // on the real window rather than a throwaway one keeps start-up at one GL context on machines
  // with a GPU.
  SDL_Renderer* renderer = nullptr;
  if (options.renderer != RendererChoice::Software) {
    renderer = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer, &info);
      const std::string gl = GlRendererString(info.name);
      self->description_ = std::string(info.name) + (gl.empty() ? "" : ": " + gl);
      if (options.renderer == RendererChoice::Auto && IsSoftwareGlRenderer(gl)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        self->description_ = "software (OpenGL is " + gl + ")";
      }
    } else if (options.renderer == RendererChoice::Gpu) {
      std::fprintf(stderr, "render: no GPU renderer (%s), using software\n", SDL_GetError());
    }
  }
  if (renderer == nullptr) {
    renderer = CreateSoftwareRenderer(self->window_);
    self->software_ = true;
    if (self->description_.empty()) self->description_ = "software";
  }
  if (renderer == nullptr) {
    std::fprintf(stderr, "render: no renderer for the window (%s)\n", SDL_GetError());
    return nullptr;
  }
  self->sdlRenderer_ = renderer;
  self->renderer_ = std::make_unique<SdlRenderer>(renderer, options.artRoot, options.fontPath);
  return self;
}

SdlWindow::~SdlWindow() {
  renderer_.reset();
  if (sdlRenderer_ != nullptr) SDL_DestroyRenderer(sdlRenderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PointerSpace SdlWindow::Space() const {
  PointerSpace space;
  space.mapping = renderer_->Mapping();
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww > 0 && wh > 0) {
    space.pixelsPerPointX = static_cast<float>(space.mapping.outputWidth) / static_cast<float>(ww);
    space.pixelsPerPointY = static_cast<float>(space.mapping.outputHeight) / static_cast<float>(wh);
  }
  return space;
}

std::vector<InputEvent> SdlWindow::PumpEvents() {
  std::vector<InputEvent> out;
  SDL_Event event;
  PointerSpace space = Space();
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          renderer_->UpdateMapping();
          space = Space();
          dirty_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;
      }
    }
    const std::size_t before = out.size();
    translator_.Translate(event, space, out);
    for (std::size_t i = before; i < out.size(); ++i) {
      if (out[i].type == InputEvent::Type::KeyDown && out[i].text == "f11" && !out[i].repeat) {
        ToggleFullscreen();
      }
    }
  }
  return out;
}

bool SdlWindow::Present(const DrawList& list, bool changed) {
  if (Minimised()) return false;
  if (!changed && !dirty_ && renderer_->HasDrawn()) return false;
  renderer_->Draw(list);
  SDL_RenderPresent(sdlRenderer_);
  dirty_ = false;
  return true;
}

bool SdlWindow::Present(const DrawList& list) {
  return Present(list, !renderer_->HasDrawn() || list != renderer_->LastList());
}

bool SdlWindow::SaveScreenshot(const std::string& path) {
  if (!renderer_->HasDrawn()) {
    std::fprintf(stderr, "render: no frame drawn yet for %s\n", path.c_str());
    return false;
  }
  // After a present the back buffer holds nothing reliable, so the frame is drawn again.
  const DrawList list = renderer_->LastList();
  renderer_->Draw(list);
  const bool ok = SaveRendererPng(sdlRenderer_, path);
  SDL_RenderPresent(sdlRenderer_);
  return ok;
}

void SdlWindow::ToggleFullscreen() {
  const bool on = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "render: fullscreen %s failed (%s)\n", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  dirty_ = true;
}

void SdlWindow::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

}  // namespace engine
