// Bramblekin: command line, build settings, then the host loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/host.h"
#include "engine/io/component_registry.h"
#include "engine/io/device_locale.h"
#include "engine/io/file_util.h"
#include "engine/io/utf8.h"
#include "game/app/build_settings.h"
#include "game/app/command_line.h"
#include "game/desktop_keys.h"
#include "game/game_components.h"
#include "game/services/ad_mob_manager.h"
#include "game/ui/csv_parser.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/persistent_event_system.h"
#include "game/ui/popup_manager.h"

namespace {

// What a second copy says in its message box, in the player's language. The engine that would
// load the string table is not up yet then, so the table is read here, by the same parser.
std::string AlreadyOpenText(const std::filesystem::path& assetRoot, const std::string& lang) {
  static constexpr const char* kKey = "system_already_open";
  // This English text is the last resort: it is returned when the table can't be read or parsed,
  // or has no usable cell for the key.
  std::string text = "Bramblekin is already open.";
  int error = 0;
  const auto table =
      engine::io_detail::ReadWholeFile(assetRoot / "Resources" / "Data" / "local.csv", error);
  const auto rows = table ? game::CSVParser::Parser(*table) : std::nullopt;
  if (!rows || rows->empty()) return text;
  std::string tag = lang;
  // An empty tag means no language was chosen on the command line, so the first locale from the
  // environment stands in for it.
  if (tag.empty()) {
    const auto tags = engine::LocalesFromEnvironment(&std::getenv);
    if (!tags.empty()) tag = tags.front();
  }
  const std::string code = game::LocalizingManager::GetLanguageCode(tag);
  const game::CSVParser::Row& header = rows->front();
  for (const game::CSVParser::Row& row : *rows) {
    if (row.empty() || row[0] != kKey) continue;
    // Column 0 holds the key, so the texts start at 1. Both bounds are needed because a row may be
    // shorter or longer than the header.
    for (std::size_t i = 1; i < row.size() && i < header.size(); ++i) {
      // The player's language returns at once, while the default language only replaces the
      // fallback and lets the scan go on. With the default in column 1 and the player's in column
      // 2, the default is stored first and column 2 still wins; if that cell is empty, the default
      // stays.
      if (header[i] == code && !row[i].empty()) return row[i];
      if (header[i] == game::LocalizingManager::defaultLanguageCode && !row[i].empty())
        text = row[i];
    }
  }
  return text;
}

engine::HostOptions ToHostOptions(const game::LaunchOptions& o) {
  engine::HostOptions h;
  h.maker = "Dusktoy";
  h.gameName = "Bramblekin";
  h.assetsVariable = "BRAMBLEKIN_ASSETS";
  h.assetsFromProgram = BK_ASSETS_FROM_PROGRAM;
  h.headless = o.headless;
  h.frames = o.frames;
  h.scriptPath = o.scriptPath;
  h.eventsPath = o.eventsPath;
  // Assigned only when given, so that without the option the host's own default remains.
  if (!o.screenshotDir.empty()) h.screenshotDir = o.screenshotDir;
  // Without a script to say when, --screenshots keeps the last frame.
  h.screenshotOnExit = !o.screenshotDir.empty() && o.scriptPath.empty();
  h.seed = o.seed;
  h.dataDir = o.dataDir;
  h.lang = o.lang;
  h.offline = o.offline;
  h.caBundle = o.caBundle;
  // Only Demo turns the host's ads on. Off is handled a second time in main, which also disables
  // the ad manager.
  h.adsEnabled = o.ads == game::LaunchOptions::Ads::Demo;
  h.consentRequired = o.consentRegion == game::LaunchOptions::ConsentRegion::Eea;
  h.iconArt = "icon/bramblekin";
  // The language is captured by value because the host calls this later and must not depend on the
  // lifetime of `o`.
  h.alreadyOpenMessage = [lang = o.lang](const std::filesystem::path& assetRoot) {
    return AlreadyOpenText(assetRoot, lang);
  };
  switch (o.renderer) {
    case game::LaunchOptions::Renderer::Auto:
      h.renderer = engine::RendererChoice::Auto;
      break;
    case game::LaunchOptions::Renderer::Gpu:
      h.renderer = engine::RendererChoice::Gpu;
      break;
    case game::LaunchOptions::Renderer::Software:
      h.renderer = engine::RendererChoice::Software;
      break;
  }
  return h;
}

}  // namespace

// Exit codes: 2 for a command line that can't be used, 1 when startup fails, 0 after help or
// version, otherwise whatever the host's loop returns.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const game::ParseResult parsed = game::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "bramblekin: %s (see --help)\n", engine::Printable(parsed.error).c_str());
    return 2;
  }
  const game::LaunchOptions& options = parsed.options;
  if (options.help) {
    std::fputs(game::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("bramblekin %s\n", BK_VERSION);
    return 0;
  }

  // The error_code overload makes a failed file query return false instead of throwing, so an
  // unreadable path ends in the same message as a missing one.
  std::error_code fileError;
  if (!options.caBundle.empty() && !std::filesystem::is_regular_file(options.caBundle, fileError)) {
    // Every web request would fail its handshake; say so now rather than once per request.
    std::fprintf(stderr, "bramblekin: --ca-bundle: no file '%s'\n",
                 engine::Printable(options.caBundle).c_str());
    return 2;
  }

  engine::Host host(ToHostOptions(options));
  if (!host.Init()) return 1;

  // The settings lie under the asset root, which is asked of the host only after Init has
  // succeeded.
  auto settings = game::BuildSettings::Load(host.assetRoot() / "Settings" / "build.json");
  if (!settings) return 1;
  // Command line overrides go in before SetCurrent, so readers of the current settings never see
  // the values they replace.
  if (!options.serverAddress.empty()) settings->serverAddress = options.serverAddress;
  if (!options.videoHost.empty())
    settings->videoThumbnailLink =
        game::BuildSettings::WithHost(settings->videoThumbnailLink, options.videoHost);
  game::BuildSettings::SetCurrent(*settings);

  engine::Engine& engine = host.engine();
  host.SetPopupProbe(&game::PopupManager::TopmostPopupName);
  // Component names and the text lookup are set up before LoadSceneNow, because the first scene
  // may need both while it loads.
  game::RegisterGameComponents(*engine.Service<engine::ComponentRegistry>());
  game::LocalizingManager::ProvideTextLookup(engine);
  // front() requires the build list to hold at least one scene.
  const std::string first =
      options.startScene.empty() ? game::BuildList().front() : options.startScene;
  std::error_code ec;
  // The name must be a bare file stem: "a/b" or "x.json" is refused before a path is built from
  // it, which keeps the lookup inside Scenes.
  if (first.find_first_of("/\\.") != std::string::npos ||
      !std::filesystem::is_regular_file(host.assetRoot() / "Scenes" / (first + ".json"), ec)) {
    std::fprintf(stderr, "bramblekin: --scene: no scene named '%s'\n",
                 engine::Printable(first).c_str());
    return 2;
  }
  engine.SetBuildList(game::BuildListWith(first));
  game::PersistentEventSystem::Initialize();
  game::DesktopKeys::Install(engine);
  // Done ahead of the first scene, so its components start with ads already disabled.
  if (options.ads == game::LaunchOptions::Ads::Off) game::AdMobManager::GetInstance().Disable();
  if (!engine.LoadSceneNow(first)) return 1;
  return host.Run();
}
