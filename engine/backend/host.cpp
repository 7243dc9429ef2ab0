#include "engine/backend/host.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/backend/engine_services.h"
#include "engine/backend/headless/offscreen_target.h"
#include "engine/backend/sdl/background_mixer.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/random.h"
#include "engine/io/preference_store.h"
#include "engine/net/link_opener.h"
#include "engine/script/event_log.h"
#include "engine/script/script_runner.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/ui_system.h"

#ifndef BK_SOURCE_ASSETS
#define BK_SOURCE_ASSETS "assets"
#endif

namespace engine {

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path UserDataFolder() {
  if (char* path = SDL_GetPrefPath("Dusktoy", "Bramblekin")) {
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local/share/Dusktoy/Bramblekin";
}

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {}

Host::~Host() {
  // Scene objects go before the services they use.
  script_.reset();
}

std::filesystem::path Host::FindAssetRoot() {
  if (const char* env = std::getenv("BRAMBLEKIN_ASSETS"); env && *env) return env;
  const auto installed = ProgramFolder() / "../share/bramblekin/assets";
  std::error_code ec;
  if (std::filesystem::is_directory(installed / "Scenes", ec)) return installed;
  return BK_SOURCE_ASSETS;
}

bool Host::Init() {
  if (options_.assetRoot.empty()) options_.assetRoot = FindAssetRoot();
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.assetRoot / "Scenes", ec)) {
    std::fprintf(stderr, "host: no game assets in %s (set BRAMBLEKIN_ASSETS)\n",
                 options_.assetRoot.string().c_str());
    return false;
  }
  const std::string artRoot = (options_.assetRoot / "Art").string();
  if (options_.headless) {
    offscreen_ = OffscreenTarget::Create(artRoot);
    if (!offscreen_) return false;
  } else {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
      std::fprintf(stderr, "host: no display found; use --headless to run without a window\n");
      return false;
    }
    WindowOptions wo;
    wo.renderer = options_.renderer;
    wo.artRoot = artRoot;
    window_ = SdlWindow::Create(wo);
    if (!window_) {
      std::fprintf(stderr, "host: could not open a window; use --headless to run without one\n");
      return false;
    }
  }
  if (options_.dataDir.empty()) options_.dataDir = UserDataFolder();
  ProvideServices();
  return true;
}

void Host::ProvideServices() {
  input_ = std::make_shared<Input>();
  engine_.Provide(input_);
  events_ = std::make_shared<EventLog>(engine_.time());
  if (!options_.eventsPath.empty()) events_->OpenFile(options_.eventsPath);
  engine_.Provide(events_);

  prefs_ = std::make_shared<PreferenceStore>(options_.dataDir);
  prefs_->Load();
  engine_.Provide(prefs_);
  engine_.Provide(std::make_shared<Random>(options_.seed.value_or(std::random_device{}())));

  // Headless runs keep the sound state without a device; a window without one plays silently.
  std::unique_ptr<AudioBackend> backend;
  if (window_) backend = std::make_unique<BackgroundMixer>();  // opens without holding frame 1
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  const EngineServices services =
      InstallEngineServices(engine_, options_.assetRoot, std::move(backend));
  ui_ = services.ui;
  audio_ = services.audio;

  auto* log = events_.get();
  auto analytics = std::make_shared<LocalAnalytics>(
      options_.dataDir / "analytics.jsonl", engine_.time(),
      [log](const std::string& name, const nlohmann::json& params) {
        log->Record("analytics", {{"name", name}, {"params", params}});
      },
      LocalAnalytics::Options{});
  engine_.Provide<AnalyticsSdk>(analytics);

  // Headless runs record links in the event log and never start a browser.
  engine_.Provide(std::make_shared<LinkOpener>(window_ != nullptr, [log](const std::string& url) {
    log->Record("url", {{"url", url}});
  }));
  engine_.Provide(std::make_shared<Reachability>(options_.offline));

  audio_->OnSoundChanged.Add([log](const std::string& name, bool started) {
    log->Record("sound", {{"name", name}, {"playing", started}});
  });
  prefs_->OnFlushed.Add([log] { log->Record("prefs_flush"); });
  engine_.OnSceneLoaded.Add([log](const std::string& name) {
    log->Record("scene", {{"name", name}});
  });
  engine_.OnFocusChanged.Add([this](bool focused) { OnFocusChanged(focused); });
  engine_.AddSystem(FrameStage::Input, this);

  if (!options_.scriptPath.empty()) {
    ScriptProbes probes;
    probes.centerOf = [](GameObject* object) -> std::optional<Vec2> {
      if (!object) return std::nullopt;
      return CanvasCenterOf(*object);
    };
    probes.textOf = [](GameObject* object) -> std::optional<std::string> {
      if (!object) return std::nullopt;
      return TextOf(*object);
    };
    probes.soundPlaying = [this](const std::string& name) { return audio_->IsPlaying(name); };
    probes.topmostPopup = [this] { return popupProbe_ ? popupProbe_() : std::string(); };
    probes.screenshot = [this](const std::string& path) { return Screenshot(path); };
    script_ = std::make_unique<ScriptRunner>(engine_, *input_, *events_, probes);
    script_->SetPreferences(prefs_.get());
    script_->SetScreenshotDir(options_.screenshotDir);
  }
}

void Host::OnFocusChanged(bool focused) {
  events_->Record(focused ? "focus_gained" : "focus_lost");
  audio_->SetPaused(!focused);
  // A phone app can be killed any time it is in the background: save when it goes there.
  if (!focused) prefs_->Flush();
}

void Host::RunFrameStage(Engine&) {
  input_->BeginFrame();
  ApplyEvents();
}

void Host::ApplyEvents() {
  if (!window_) return;
  for (const InputEvent& e : window_->PumpEvents()) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        if (e.pointer <= 1) input_->PointerDown(e.position);
        break;
      case InputEvent::Type::PointerMove:
        if (e.pointer <= 1) input_->PointerMove(e.position);
        break;
      case InputEvent::Type::PointerUp:
        if (e.pointer <= 1) input_->PointerUp(e.position);
        break;
      case InputEvent::Type::SecondaryDown:
        input_->SecondaryDown();
        break;
      case InputEvent::Type::SecondaryUp:
        input_->SecondaryUp();
        break;
      case InputEvent::Type::KeyDown:
        if (!e.repeat) input_->Key(e.text);
        break;
      case InputEvent::Type::TextInput:
        input_->Text(e.text);
        break;
      case InputEvent::Type::FocusGained:
        engine_.SetFocus(true);
        break;
      case InputEvent::Type::FocusLost:
        engine_.SetFocus(false);
        break;
      case InputEvent::Type::Quit:
        engine_.RequestQuit();
        break;
    }
  }
}

bool Host::Screenshot(const std::string& path) {
  // Whoever names the folder (a script, --screenshots) need not make it first.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (offscreen_) {
    // Headless frames are only rasterised when someone looks at them.
    offscreen_->Draw(ui_->drawList());
    return offscreen_->SavePng(path);
  }
  if (window_) return window_->SaveScreenshot(path);
  return false;
}

void Host::DrawFrame() {
  if (window_) window_->Present(ui_->drawList(), ui_->drawListChanged());
}

int Host::Run() {
  if (script_) {
    if (!script_->Load(options_.scriptPath)) return 2;
    engine_.AddSystem(FrameStage::Input, script_.get());
  }
  FramePacer pacer;
  long frame = 0;
  while (!engine_.quitRequested()) {
    if (options_.frames && frame >= *options_.frames) break;
    double dt = kHeadlessStep;
    if (window_) {
      // A minimised game sleeps: no frames, as a phone app in the background.
      dt = pacer.Wait(window_->Minimised() ? 10 : engine_.time().targetFrameRate);
      if (window_->Minimised()) {
        ApplyEvents();
        continue;
      }
    }
    engine_.RunFrame(dt);
    DrawFrame();
    ++frame;
  }
  if (options_.screenshotOnExit) {
    const auto file = std::filesystem::path(options_.screenshotDir) / "last_frame.png";
    if (Screenshot(file.string())) std::printf("bramblekin: wrote %s\n", file.string().c_str());
  }
  events_->Record("quit");
  engine_.OnQuit.Raise();
  prefs_->Flush();
  return script_ ? script_->exitCode() : 0;
}

}  // namespace engine
