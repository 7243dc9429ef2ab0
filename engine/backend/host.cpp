#include "engine/backend/host.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/backend/data_folder.h"
#include "engine/backend/display_check.h"
#include "engine/backend/engine_services.h"
#include "engine/backend/frame_loop.h"
#include "engine/backend/saves_sync.h"
#include "engine/backend/sdl/background_mixer.h"
#include "engine/backend/sdl/offscreen_target.h"
#include "engine/backend/sdl/picture_decoder.h"
#include "engine/core/random.h"
#include "engine/gfx/picture_store.h"
#include "engine/io/device_locale.h"
#include "engine/io/preference_store.h"
#include "engine/net/http_client.h"
#include "engine/net/link_opener.h"
#include "engine/script/event_log.h"
#include "engine/script/script_runner.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/local_sdks.h"
#include "engine/sdk/share_sheet.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The one process-wide value: a signal handler may do no more than set a flag, which the frame
// loop reads. Closing the terminal, Ctrl+C or a session logout then save like a normal quit.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
  stopSignal = signal;
}

// The names of the signals we stop on (sigabbrev_np is glibc's alone).
const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "TERM";
    case SIGINT:
      return "INT";
    case SIGHUP:
      return "HUP";
    default:
      return "?";
  }
}

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// The system's preferred languages: SDL's list, else the environment's; --lang wins.
DeviceLocale FindDeviceLocale(const std::string& lang) {
  DeviceLocale locale;
  if (!lang.empty()) {
    locale.tags = {lang};
    locale.chosenOnCommandLine = true;
    return locale;
  }
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* l = list; l->language; ++l) {
      std::string tag = l->language;
      if (l->country) tag += std::string("_") + l->country;
      locale.tags.push_back(std::move(tag));
    }
    SDL_free(list);
  }
  if (locale.tags.empty()) locale.tags = LocalesFromEnvironment(&std::getenv);
  return locale;
}

}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {}

Host::~Host() {
  // Scene objects go before the services they use.
  script_.reset();
  RestoreStopSignals();
}

std::filesystem::path Host::FindAssetRoot(const HostOptions& options) {
  if (!options.assetsVariable.empty()) {
    const char* env = std::getenv(options.assetsVariable.c_str());
    if (env && *env) return env;
  }
  const std::filesystem::path program = ProgramFolder();
  // Without the program's own folder the relative path would be taken from the current one.
  if (options.assetsFromProgram.empty() || program.empty()) return {};
  return (program / options.assetsFromProgram).lexically_normal();
}

bool Host::Init() {
  if (options_.assetRoot.empty()) options_.assetRoot = FindAssetRoot(options_);
  std::error_code ec;
  if (options_.assetRoot.empty() ||
      !std::filesystem::is_directory(options_.assetRoot / "Scenes", ec)) {
    const std::string hint =
        options_.assetsVariable.empty() ? "" : " (set " + options_.assetsVariable + ")";
    std::fprintf(stderr, "host: no game assets in '%s'%s\n", options_.assetRoot.string().c_str(),
                 hint.c_str());
    return false;
  }
  // A second copy on the same saves stops here, before it opens a window. Saves kept in
  // memory (no home folder) have nothing to share.
  ChooseDataFolder();
  if (!options_.dataDir.empty() && !dataLock_.Take(options_.dataDir)) {
    TellPlayerAlreadyOpen();
    return false;
  }
  const std::string artRoot = (options_.assetRoot / "Art").string();
  if (options_.headless) {
    offscreen_ = OffscreenTarget::Create(artRoot);
    if (!offscreen_) return false;
  } else {
    if (!DisplayAvailable()) {
      std::fprintf(stderr, "host: no display found; use --headless to run without a window\n");
      return false;
    }
    WindowOptions wo;
    wo.title = options_.gameName;
    wo.renderer = options_.renderer;
    wo.artRoot = artRoot;
    wo.iconSource = options_.iconArt;
    const WindowSizing sizing = PlatformWindowSizing();
    wo.fitToDisplay = sizing.fitToDisplay;
    wo.highDpi = sizing.highDpi;
    window_ = SdlWindow::Create(wo);
    if (!window_) {
      std::fprintf(stderr, "host: could not open a window; use --headless to run without one\n");
      return false;
    }
    if (!options_.dataDir.empty()) beacon_.Listen(options_.dataDir);
  }
  ProvideServices();
  InstallStopSignals();
  return true;
}

void Host::TellPlayerAlreadyOpen() {
  if (options_.headless) return;
  RunningCopyBeacon::Knock(options_.dataDir);
  if (!DisplayAvailable() || !options_.alreadyOpenMessage) return;
  const std::string message = options_.alreadyOpenMessage(options_.assetRoot);
  if (!message.empty()) ShowAlreadyOpenMessage(options_.gameName, message);
}

void Host::ChooseDataFolder() {
  if (!options_.dataDir.empty()) return;
  const auto folder =
      UserDataFolder(options_.maker, options_.gameName, DataFolderSources::System());
  if (folder) {
    options_.dataDir = *folder;
  } else {
    // An empty folder keeps the store and the analytics in memory: better than scattering
    // saves into whatever the current directory happens to be.
    std::fprintf(stderr,
                 "host: no home folder (HOME, XDG_DATA_HOME and the user entry are all "
                 "missing); saves are kept in memory for this run\n");
  }
}

void Host::InstallStopSignals() {
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // A second signal while the first is being handled ends the process as usual, so a game
  // stuck before its next frame can still be stopped.
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &previousSignals_[i]);
    // An ignored signal stays ignored: "nohup" means the game outlives its terminal.
    if (previousSignals_[i].sa_handler == SIG_IGN) continue;
    sigaction(kStopSignals[i], &action, nullptr);
  }
  signalsInstalled_ = true;
}

void Host::RestoreStopSignals() {
  if (!signalsInstalled_) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &previousSignals_[i], nullptr);
  }
  signalsInstalled_ = false;
}

void Host::CheckStopSignal() {
  const int signal = stopSignal;
  if (signal == 0 || engine_.quitRequested()) return;
  std::fprintf(stderr, "host: SIG%s, saving and quitting\n", StopSignalName(signal));
  engine_.RequestQuit();
}

void Host::ProvideServices() {
  input_ = std::make_shared<Input>();
  engine_.Provide(input_);
  events_ = std::make_shared<EventLog>(engine_.time());
  if (!options_.eventsPath.empty()) events_->OpenFile(options_.eventsPath);
  engine_.Provide(events_);

  prefs_ = PreferenceStore::Install(engine_, options_.dataDir);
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
  const std::filesystem::path analyticsFile =
      options_.dataDir.empty() ? std::filesystem::path() : options_.dataDir / "analytics.jsonl";
  auto analytics = std::make_shared<LocalAnalytics>(
      analyticsFile, engine_.time(),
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
  InstallLocalSdks(
      engine_,
      {options_.assetRoot / "Settings" / "ads.json", options_.dataDir, options_.adsEnabled,
       options_.consentRequired, options_.offline, options_.headless, options_.seed.value_or(1)},
      [log](const std::string& module, const std::string& what, const nlohmann::json& data) {
        log->Record(module, {{"what", what}, {"data", data}});
      });

  auto pictures = std::make_shared<PictureStore>();
  engine_.Provide(pictures);
  if (window_) window_->Renderer().Textures().SetPictures(pictures);
  if (offscreen_) offscreen_->Renderer().Textures().SetPictures(pictures);
  HttpOptions http;
  http.caBundle = options_.caBundle.string();
  http.offline = options_.offline;
  // A headless frame takes far less than its 1/60 s. Waiting a fixed time per frame would tie
  // a script to the server's speed; instead each download lands in the frame after it was
  // asked for (a local server answers well within the second), and one that gets no answer
  // times out on the frame clock. The same script then gives the same run, frame for frame.
  if (options_.headless) http.settleMs = 1000;
  HttpClient::Install(engine_, std::move(http), std::make_shared<PictureDecoder>());
  engine_.Provide(std::make_shared<DeviceLocale>(FindDeviceLocale(options_.lang)));
  // Headless runs record shares in the event log and leave the user's clipboard alone.
  std::function<bool(const std::string&)> clipboard;
  if (window_)
    clipboard = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
  engine_.Provide(
      std::make_shared<ShareSheet>(engine_, std::move(clipboard), [log](const std::string& url) {
        log->Record("share", {{"url", url}});
      }));

  audio_->OnSoundChanged.Add([log](const std::string& name, bool started) {
    log->Record("sound", {{"name", name}, {"playing", started}});
  });
  prefs_->OnFlushed.Add([log] {
    SyncSavedFiles();
    log->Record("prefs_flush");
  });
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
    probes.keyboardFocus = [this] { return ui_->focus().focused(); };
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
  if (window_ && beacon_.Knocked()) window_->Raise();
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
      case InputEvent::Type::KeyUp:
        input_->KeyUp(e.text);
        break;
      case InputEvent::Type::TextInput:
        input_->Text(e.text);
        break;
      case InputEvent::Type::TextEditing:
        input_->SetComposition(e.text);
        break;
      case InputEvent::Type::FocusGained:
        engine_.SetFocus(true);
        break;
      case InputEvent::Type::FocusLost:
        // Keys let go while another window has the focus are never reported to us.
        input_->ReleaseKeys();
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
  return RunFrameLoop(*this);
}

bool Host::WantsFrame() {
  CheckStopSignal();
  if (engine_.quitRequested()) return false;
  return !options_.frames || frame_ < *options_.frames;
}

double Host::FrameRate() const {
  // A minimised game sleeps: no frames, as a phone app in the background.
  return window_ && window_->Minimised() ? 10 : engine_.time().targetFrameRate;
}

void Host::Frame(double dt) {
  if (window_ && window_->Minimised()) {
    ApplyEvents();
    return;
  }
  engine_.RunFrame(dt);
  if (window_) window_->SetTextField(input_->textField());
  DrawFrame();
  ++frame_;
}

int Host::Finish() {
  if (options_.screenshotOnExit) {
    const auto file = std::filesystem::path(options_.screenshotDir) / "last_frame.png";
    if (Screenshot(file.string())) std::printf("host: wrote %s\n", file.string().c_str());
  }
  events_->Record("quit");
  engine_.OnQuit.Raise();
  prefs_->Flush();
  return script_ ? script_->exitCode() : 0;
}

}  // namespace engine
