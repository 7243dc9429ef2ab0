// GameTest plus the services real scenes and templates need, wired as the game wires them
// (component types, resources and scene loading, the interface, animation, a silent sound
// backend), and an Input to press, tap and type with.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_player.h"
#include "engine/backend/engine_services.h"
#include "engine/core/input.h"
#include "engine/io/resources.h"
#include "engine/ui/ui_system.h"
#include "game/game_components.h"
#include "game/ui/sound_manager.h"
#include "game_fixture.h"

namespace game::testing {

class SceneTest : public GameTest {
 protected:
  SceneTest() { engine.Provide(input); }

  // Call once from the fixture's constructor, with the asset folder the test reads.
  void InstallServices(const std::filesystem::path& assetRoot = BK_SOURCE_ASSETS) {
    const engine::EngineServices services = engine::InstallEngineServices(
        engine, assetRoot, std::make_unique<engine::SilentAudioBackend>());
    RegisterGameComponents(*services.registry);
    LocalizingManager::ProvideTextLookup(engine);
    resources = services.resources;
    ui = services.ui;
  }

  // One frame, then the input of that frame is spent.
  void Step() {
    Frame();
    input->BeginFrame();
  }
  void StepSeconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
      Step();
  }

  // Whether the kept player of "Sounds/<name>" is playing.
  bool SoundPlaying(const std::string& name) {
    engine::SoundPlayer* p = SoundManager::GetInstance().GetSound("Sounds/" + name);
    return p && p->isPlaying();
  }

  engine::Resources* resources = nullptr;
  std::shared_ptr<engine::UiSystem> ui;
  std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
};

}  // namespace game::testing
