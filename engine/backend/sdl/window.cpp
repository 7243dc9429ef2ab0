#include "engine/backend/sdl/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/backend/sdl/frame_present.h"
#include "engine/backend/sdl/screenshot.h"
#include "engine/backend/sdl/text_entry.h"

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

namespace {

// Asks OpenGL who draws, with a hidden window in a video session of its own.
GlProbe ProbeInThisProcess() {
  GlProbe probe;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return probe;
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16,
                                        16, SDL_WINDOW_HIDDEN);
  if (window != nullptr) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer, &info);
      probe.rendererName = info.name != nullptr ? info.name : "";
      probe.glRenderer = GlRendererString(info.name);
      SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return probe;
}

bool SingleThreaded() {
  std::error_code ec;
  std::filesystem::directory_iterator tasks("/proc/self/task", ec);
  if (ec) return false;
  int count = 0;
  for (const auto& task : tasks) {
    (void)task;
    ++count;
  }
  return count == 1;
}

}  // namespace

// The probe in a child process, so that nothing of OpenGL stays in ours: Mesa's CPU rasteriser
// starts a pool of threads and maps and touches some 50 MB of driver code and heap that closing
// its context does not give back. The child answers "<renderer>\n<GL_RENDERER>\n" on a pipe.
// Forking is only safe while no other thread can hold a lock the child would need, so a
// process that already runs threads probes in place instead. A child that says nothing within
// a few seconds counts as no GPU.

GlProbe ProbeAcceleratedRenderer() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 || !SingleThreaded()) return ProbeInThisProcess();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return ProbeInThisProcess();
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return ProbeInThisProcess();
  }
  if (child == 0) {
    close(fds[0]);
    const GlProbe probe = ProbeInThisProcess();
    const std::string answer = probe.rendererName + "\n" + probe.glRenderer + "\n";
    const ssize_t written = write(fds[1], answer.data(), answer.size());
    _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string answer;
  bool ended = false;  // the child closed its end: it has answered, or died trying
  constexpr int kTimeoutMs = 5000;
  const Uint64 deadline = SDL_GetTicks64() + kTimeoutMs;
  while (!ended) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) break;
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(deadline - now));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;  // the deadline check above ends the wait
    char buffer[256];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else {
      answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fds[0]);
  if (!ended) {
    kill(child, SIGKILL);
    std::fprintf(stderr, "render: the OpenGL check did not answer; using software\n");
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return {};
  GlProbe probe;
  const auto firstEnd = answer.find('\n');
  const auto secondEnd = answer.find('\n', firstEnd + 1);
  if (firstEnd == std::string::npos || secondEnd == std::string::npos) return probe;
  probe.rendererName = answer.substr(0, firstEnd);
  probe.glRenderer = answer.substr(firstEnd + 1, secondEnd - firstEnd - 1);
  return probe;
}

namespace {

// Whether the machine has a graphics device OpenGL could draw with: a DRM node, or NVIDIA's
// own driver. Without one, OpenGL can only be a CPU rasteriser, and asking it costs about half
// a second of start-up.
bool HasGpuDevice() {
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// The display scale to size the window by, in window units. Where the system already scales
// window units (Wayland, macOS: the drawable is larger than the window) that is 1; X11 reports
// no scale, so there the display's DPI decides.
float WindowUnitScale(SDL_Window* window, int display) {
  int ww = 0;
  int wh = 0;
  int pw = 0;
  int ph = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetWindowSizeInPixels(window, &pw, &ph);
  if (ww > 0 && pw > ww) return 1;
  float ddpi = 0;
  float hdpi = 0;
  float vdpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0) return ScaleFromDpi(hdpi);
  // No physical size known (some X servers report none): the scale the desktop asks toolkits
  // for, if it does.
  if (const char* gdk = std::getenv("GDK_SCALE")) {
    const float scale = static_cast<float>(std::atof(gdk));
    if (scale >= 1 && scale <= 4) return scale;
  }
  return 1;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options) {
  std::string description;
  bool useAccelerated = options.renderer == RendererChoice::Gpu;
  if (options.renderer == RendererChoice::Auto) {
    // A machine without a GPU still has an "accelerated" OpenGL renderer through Mesa's CPU
    // rasterisers, and SDL's own software renderer is much faster than those for our flat 2D
    // quads, so "auto" takes the software one then.
    if (!HasGpuDevice()) {
      description = "software (no GPU device)";
    } else if (const GlProbe probe = ProbeAcceleratedRenderer();
               IsSoftwareGlRenderer(probe.glRenderer)) {
      description = "software (OpenGL is " + probe.glRenderer + ")";
    } else {
      useAccelerated = !probe.rendererName.empty();
    }
  }

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "render: no display (%s); --headless runs without one\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> self(new SdlWindow());
  // Hidden until it has its size and place, so it never flashes up at the wrong one.
  self->window_ = SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
      std::max(options.width, 1), std::max(options.height, 1),
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (options.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
  if (self->window_ == nullptr) {
    std::fprintf(stderr, "render: cannot open a window (%s)\n", SDL_GetError());
    return nullptr;  // the destructor closes the video subsystem
  }
  self->fitToDisplay_ = options.fitToDisplay;
  if (self->fitToDisplay_) self->FitToDisplay();
  SDL_ShowWindow(self->window_);

  SDL_Renderer* renderer = nullptr;
  if (useAccelerated) {
    renderer = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer, &info);
      const std::string gl = GlRendererString(info.name);
      description = std::string(info.name) + (gl.empty() ? "" : ": " + gl);
    } else if (options.renderer == RendererChoice::Gpu) {
      std::fprintf(stderr, "render: no GPU renderer (%s), using software\n", SDL_GetError());
    }
  }
  if (renderer == nullptr) {
    renderer = CreateSoftwareRenderer(self->window_);
    self->software_ = true;
    if (description.empty()) description = "software";
  }
  if (renderer == nullptr) {
    std::fprintf(stderr, "render: no renderer for the window (%s)\n", SDL_GetError());
    return nullptr;
  }
  self->description_ = description;
  self->sdlRenderer_ = renderer;
  self->renderer_ = std::make_unique<SdlRenderer>(renderer, options.artRoot, options.fontPath);
  if (!options.iconSource.empty()) self->SetIcon(options.iconSource);
  return self;
}

void SdlWindow::SetIcon(const std::string& source) {
  // The cache keeps the raster; SDL copies the pixels it needs for the window manager.
  if (SDL_Surface* icon = renderer_->Textures().Picture(source, kIconSize, kIconSize)) {
    SDL_SetWindowIcon(window_, icon);
  }
}

void SdlWindow::Raise() {
  if (Minimised()) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

bool ShowAlreadyOpenMessage(const std::string& title, const std::string& message) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                  nullptr) == 0;
}

void SdlWindow::StartGamepads() {
  gamepadsStarted_ = true;
  // SDL reports every gamepad already plugged in as added once the subsystem is up.
  gamepadSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!gamepadSubsystem_) std::fprintf(stderr, "input: no gamepad support (%s)\n", SDL_GetError());
}

void SdlWindow::OnGamepadEvent(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
      gamepads_.push_back(pad);
    }
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
    const auto it = std::find(gamepads_.begin(), gamepads_.end(), pad);
    if (pad != nullptr && it != gamepads_.end()) {
      SDL_GameControllerClose(pad);
      gamepads_.erase(it);
    }
  }
}

void SdlWindow::FitToDisplay() {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
      0) {
    frame = {};
  }
  const PixelRect fit =
      FitWindow({usable.x, usable.y, usable.w, usable.h}, frame, WindowUnitScale(window_, display));
  SDL_SetWindowSize(window_, fit.w, fit.h);
  SDL_SetWindowPosition(window_, fit.x, fit.y);
  fittedFrame_ = frame;
  fittedWidth_ = fit.w;
  fittedHeight_ = fit.h;
}

void SdlWindow::RefitOnceFrameIsKnown() {
  // X11 window managers tell the frame's size only after the window is shown; the first fit
  // guessed none. Refit once it is known, unless the player has resized the window already.
  if (!fitToDisplay_ || frameChecks_ >= kFrameChecks || fullscreen_) return;
  ++frameChecks_;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
          0 ||
      frame.top + frame.bottom + frame.left + frame.right == 0) {
    return;
  }
  frameChecks_ = kFrameChecks;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const bool sameFrame = frame.top == fittedFrame_.top && frame.left == fittedFrame_.left &&
                         frame.bottom == fittedFrame_.bottom && frame.right == fittedFrame_.right;
  if (sameFrame || w != fittedWidth_ || h != fittedHeight_) return;
  FitToDisplay();
}

SdlWindow::~SdlWindow() {
  for (void* pad : gamepads_)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (gamepadSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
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
  RefitOnceFrameIsKnown();
  // Looking for gamepads scans the input devices, which the first frame need not wait for.
  if (!gamepadsStarted_ && renderer_->HasDrawn()) StartGamepads();
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) {
      OnGamepadEvent(event);
      continue;
    }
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
  PresentFrame(sdlRenderer_, renderer_->LastAreas());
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
  PresentFrame(sdlRenderer_, renderer_->LastAreas());
  return ok;
}

void SdlWindow::ToggleFullscreen() {
  const bool on = !fullscreen_;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "render: fullscreen %s failed (%s)\n", on ? "on" : "off", SDL_GetError());
    return;
  }
  if (on) {
    windowedWidth_ = w;
    windowedHeight_ = h;
  } else if (windowedWidth_ > 0) {
    // Not every video driver (nor window manager) gives the old size back by itself.
    SDL_GetWindowSize(window_, &w, &h);
    if (w != windowedWidth_ || h != windowedHeight_) {
      SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
  }
  fullscreen_ = on;
  renderer_->UpdateMapping();
  dirty_ = true;
}

void SdlWindow::SetTextField(const std::optional<Rect>& field) {
  std::optional<PixelRect> where;
  if (field) {
    const PointerSpace space = Space();
    const PixelRect pixels = space.mapping.CanvasRectToPixels(*field);
    const auto points = [](int pixel, float perPoint) {
      return static_cast<int>(std::lround(static_cast<float>(pixel) / perPoint));
    };
    where =
        PixelRect{points(pixels.x, space.pixelsPerPointX), points(pixels.y, space.pixelsPerPointY),
                  points(pixels.w, space.pixelsPerPointX), points(pixels.h, space.pixelsPerPointY)};
  }
  if (where == textField_) return;
  textField_ = where;
  if (where) {
    StartTextEntry(window_, *where);
  } else {
    StopTextEntry(window_);
  }
}

}  // namespace engine
