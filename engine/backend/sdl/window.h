// The game's window: a resizable, high-DPI aware SDL window with a GPU or software renderer, the
// canvas letterboxed into it, F11 for fullscreen, and SDL events turned into InputEvents. A frame
// whose draw list did not change is neither redrawn nor presented, so an idle screen costs next
// to nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/input_events.h"
#include "engine/backend/sdl/event_translator.h"
#include "engine/backend/sdl/renderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

enum class RendererChoice : std::uint8_t {
  Auto,      // the GPU renderer, unless OpenGL turns out to be a software rasteriser
  Gpu,       // the GPU renderer whatever it is; software only if there is none
  Software,  // SDL's software renderer, presented without a GL texture
};

// "auto", "gpu" or "software" (the value of --renderer=); nullopt for anything else.
std::optional<RendererChoice> ParseRendererChoice(std::string_view text);

// True when an OpenGL renderer string (GL_RENDERER) names a CPU rasteriser: llvmpipe, softpipe,
// swrast. Case-insensitive; an empty string is not software (no GL to ask).
bool IsSoftwareGlRenderer(std::string_view glRenderer);

struct GlProbe {
  std::string rendererName;  // SDL's name for the accelerated renderer, empty when none
  std::string glRenderer;    // GL_RENDERER, empty when not OpenGL
};

// What SDL's accelerated renderer would be, asked in a child process (in this one when threads
// already run or video is already up), so no OpenGL driver stays loaded here. Empty on failure.
GlProbe ProbeAcceleratedRenderer();

struct WindowOptions {
  std::string title;
  // The size before fitting (and without it), in window coordinates (points on a high-DPI
  // screen that scales them).
  int width = 450;
  int height = 800;
  // Size and centre the window for the display's usable area: see FitWindow.
  bool fitToDisplay = true;
  // Asks for the display's own pixels where the system scales window units (SDL's high DPI).
  bool highDpi = true;
  RendererChoice renderer = RendererChoice::Auto;
  std::string artRoot;   // folder holding the art, "<root>/<source>.svg"
  std::string fontPath;  // may be empty: see FindFontPath
  // Art for the window's icon ("icon/bramblekin"), drawn at kIconSize pixels; empty for none.
  std::string iconSource;
};

// Tells a player who started a second copy from a menu, where stderr goes nowhere, that the game
// is already open: a message box with `title` and `message`. Returns false when no box could be
// shown (no display). Needs no window of ours.
bool ShowAlreadyOpenMessage(const std::string& title, const std::string& message);

class SdlWindow {
 public:
  // Starts SDL's video subsystem and opens the window. Returns nullptr with one line on stderr
  // when there is no display or no renderer at all.
  static std::unique_ptr<SdlWindow> Create(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drains SDL's queue. F11 also toggles fullscreen here (and is still reported); resizes and
  // exposures mark the window for redrawing at the next Present.
  std::vector<InputEvent> PumpEvents();

  // Draws and presents `list` when `changed`, when the window needs it (first frame, resized,
  // exposed, fullscreen toggled) and the window is not minimised. Returns whether it presented.
  bool Present(const DrawList& list, bool changed);
  // As above, with `changed` decided by comparing `list` with the last one drawn.
  bool Present(const DrawList& list);

  // Redraws the last list, saves it as PNG and presents. False (with one line) before the first
  // frame or when the file cannot be written.
  bool SaveScreenshot(const std::string& path);

  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  bool Minimised() const { return translator_.Minimised(); }
  // Where the field being edited is, in canvas units, or nullopt while none is: the window
  // takes text for it (engine/backend/sdl/text_entry.h). Called every frame; acts on a change.
  void SetTextField(const std::optional<Rect>& field);

  bool Software() const { return software_; }
  // What was chosen and why, for --help style diagnostics ("opengl: Mesa Intel(R) ...").
  const std::string& RendererDescription() const { return description_; }
  SdlRenderer& Renderer() { return *renderer_; }
  SDL_Window* RawWindow() const { return window_; }
  PointerSpace Space() const;
  // Brings the window to the front (a second copy of the game asked for it).
  void Raise();

  static constexpr int kIconSize = 64;

 private:
  SdlWindow() = default;
  void FitToDisplay();
  void RefitOnceFrameIsKnown();
  void SetIcon(const std::string& source);
  // Opens gamepads as they are plugged in (and those present when the subsystem starts).
  void StartGamepads();
  void OnGamepadEvent(const SDL_Event& event);

  static constexpr int kFrameChecks = 60;  // frames to wait for the window manager's frame

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  EventTranslator translator_;
  bool software_ = false;
  bool fullscreen_ = false;
  bool dirty_ = true;
  bool fitToDisplay_ = true;
  int frameChecks_ = 0;
  WindowFrame fittedFrame_;
  int windowedWidth_ = 0;  // the size before full screen, given back after it
  int windowedHeight_ = 0;
  int fittedWidth_ = 0;  // the size the fit chose, to tell a player's resize from it
  int fittedHeight_ = 0;
  std::string description_;
  bool gamepadsStarted_ = false;  // tried, whether or not it worked
  bool gamepadSubsystem_ = false;
  std::vector<void*> gamepads_;         // SDL_GameController*, open while plugged in
  std::optional<PixelRect> textField_;  // window points
};

}  // namespace engine
