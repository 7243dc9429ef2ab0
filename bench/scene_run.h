// A scene running as the game runs it, minus the window: the engine's services, preferences in
// a throwaway folder, analytics without a file, and a software target at canvas size to draw
// into when a benchmark wants the picture.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/silent_audio_backend.h"
#include "engine/backend/engine_services.h"
#include "engine/backend/sdl/offscreen_target.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/io/preference_store.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/ui_system.h"
#include "game/app/build_settings.h"
#include "game/game_components.h"

namespace bench {

constexpr double kStep = 1.0 / 60;

struct SceneRun {
  engine::Engine engine;
  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("bk-bench-" + std::to_string(::getpid()));
  std::shared_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::OffscreenTarget> target;

  SceneRun() {
    engine.Provide(std::make_shared<engine::Input>());
    engine.Provide(std::make_shared<engine::Random>(1));
    auto prefs = std::make_shared<engine::PreferenceStore>(dataDir);
    prefs->Load();
    engine.Provide(prefs);
    engine.Provide<engine::AnalyticsSdk>(std::make_shared<engine::LocalAnalytics>(
        "", engine.time(), [](const std::string&, const nlohmann::json&) {},
        engine::LocalAnalytics::Options{}));
    const engine::EngineServices services = engine::InstallEngineServices(
        engine, BK_SOURCE_ASSETS, std::make_unique<engine::SilentAudioBackend>());
    game::RegisterGameComponents(*services.registry);
    // The shipped scene list, so a scene's build index is the game's.
    if (auto settings = game::BuildSettings::Load(std::filesystem::path(BK_SOURCE_ASSETS) /
                                                  "Settings/build.json"))
      game::BuildSettings::SetCurrent(std::move(*settings));
    ui = services.ui;
    target = engine::OffscreenTarget::Create(std::string(BK_SOURCE_ASSETS) + "/Art");
  }
  ~SceneRun() {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  // Loads `scene` and draws a few frames, so every sprite and label is rasterised outside the
  // timing.
  bool Load(benchmark::State& state, const std::string& scene) {
    engine.SetBuildList(game::BuildListWith(scene));
    if (!target || !engine.LoadSceneNow(scene)) {
      state.SkipWithError("the scene could not be set up");
      return false;
    }
    for (int i = 0; i < 3; ++i)
      Frame(true);
    return true;
  }

  void Frame(bool draw) {
    engine.RunFrame(kStep);
    if (draw) {
      target->Renderer().Draw(ui->drawList());
      SDL_RenderPresent(target->Raw());
    }
  }
};

}  // namespace bench
