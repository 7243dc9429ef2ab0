// The host: builds the engine with all its services, the window (or the headless offscreen
// target), the input script and the event log, and runs the frame loop until quit.
//
// The game adds its components to the registry, sets the build list and the first scene, then
// calls Run. The host is the one place where the engine's pieces meet the operating system.
#pragma once

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/running_copy.h"
#include "engine/backend/sdl/window.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/io/folder_lock.h"

namespace engine {

class EventLog;
class PreferenceStore;
class ScriptRunner;
class OffscreenTarget;
class UiSystem;
class AudioService;

struct HostOptions {
  bool headless = false;
  std::optional<long> frames;  // stop after this many frames
  std::string scriptPath;      // input script, or empty
  std::string eventsPath;      // event log file, or empty
  std::string screenshotDir = ".";
  bool screenshotOnExit = false;  // save the last frame as <screenshotDir>/last_frame.png
  std::optional<std::uint32_t> seed;
  std::filesystem::path dataDir;    // empty: the user's data folder
  std::filesystem::path assetRoot;  // empty: see FindAssetRoot
  // Who the game is, for the window title and the data folder "<data home>/<maker>/<gameName>".
  std::string maker;
  std::string gameName;
  // The environment variable that may name the asset folder; empty for none.
  std::string assetsVariable;
  // Where the assets are installed, relative to the program's folder ("../share/<game>/assets").
  std::filesystem::path assetsFromProgram;
  RendererChoice renderer = RendererChoice::Auto;
  bool offline = false;
  std::string lang;
  std::filesystem::path caBundle;  // authorities web requests trust; empty: the system's
  bool adsEnabled = true;          // --ads=off: the local ad network never fills
  bool consentRequired = false;    // --consent-region=eea
  std::string iconArt;             // the window's icon (art source), empty for none
  // What a second copy on a data folder in use shows the player in a message box (not headless),
  // given the asset folder; empty: no box.
  std::function<std::string(const std::filesystem::path& assetRoot)> alreadyOpenMessage;
};

class Host : public FrameSystem {
 public:
  explicit Host(HostOptions options);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host() override;

  // Opens the window or the offscreen target and provides every service. False, with one line
  // on stderr, when the game cannot run here (no display without --headless, no assets).
  bool Init();

  // Runs frames until quit, the script's end or --frames; flushes preferences. Returns the
  // process exit code (the script's, or 0).
  int Run();

  Engine& engine() { return engine_; }
  EventLog& events() { return *events_; }
  const HostOptions& options() const { return options_; }
  const std::filesystem::path& assetRoot() const { return options_.assetRoot; }

  // The folder holding Resources/, Scenes/ and Art/: the assets variable when set, else
  // assetsFromProgram beside the program (an uninstalled build has a link to the source
  // tree's assets/ there). Empty when neither is given.
  static std::filesystem::path FindAssetRoot(const HostOptions& options);

  // What the script's "expect popup" compares with: the name of the topmost shown popup.
  void SetPopupProbe(std::function<std::string()> probe) { popupProbe_ = std::move(probe); }

  // Input stage: window events (or none) into the Input service, focus and quit.
  void RunFrameStage(Engine& engine) override;

  // What the frame loop (frame_loop.h) drives, once Run has loaded the script.
  // Whether to run another frame: no quit, no stop signal, --frames not reached.
  bool WantsFrame();
  // Headless runs advance by a fixed 1/60 s whatever the wall clock says.
  bool FixedStep() const { return !window_; }
  // Frames a second to pace a window to (fewer while minimised).
  double FrameRate() const;
  // One frame of `dt` seconds: input, the engine's stages, drawing.
  void Frame(double dt);
  // After the last frame: the exit screenshot, the quit event, the last flush. The exit code.
  int Finish();

 private:
  void ChooseDataFolder();
  // A second copy stopped on a folder in use: brings the running copy's window forward and says
  // so in a message box, for a player who started it from a menu and sees no stderr.
  void TellPlayerAlreadyOpen();
  void ProvideServices();
  // SIGTERM, SIGINT and SIGHUP end the loop as a quit does, so the preferences are flushed.
  void InstallStopSignals();
  void RestoreStopSignals();
  void CheckStopSignal();
  void ApplyEvents();
  void DrawFrame();
  bool Screenshot(const std::string& path);
  void OnFocusChanged(bool focused);

  HostOptions options_;
  FolderLock dataLock_;       // released last, after everything that writes to the data folder
  RunningCopyBeacon beacon_;  // a second copy's knock raises the window
  Engine engine_;
  std::shared_ptr<Input> input_;
  std::shared_ptr<EventLog> events_;
  std::shared_ptr<PreferenceStore> prefs_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<OffscreenTarget> offscreen_;
  std::unique_ptr<ScriptRunner> script_;
  std::shared_ptr<UiSystem> ui_;
  AudioService* audio_ = nullptr;  // owned by the engine
  std::function<std::string()> popupProbe_;
  struct sigaction previousSignals_[3] = {};
  bool signalsInstalled_ = false;
  long frame_ = 0;
};

}  // namespace engine
