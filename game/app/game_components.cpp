/*
 * Ties component type names to their classes in the registry and lists the scene names of the
 * build.
 */
#include "game/app/game_components.h"

#include "engine/io/component_registry.h"
#include "game/app/splash_screen.h"
#include "game/ui/back_manager.h"
#include "game/ui/popup_manager.h"
#include "game/ui/sound_board.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  registry.Register<SplashScreen>("SplashScreen");
  registry.Register<PopupManager>("PopupManager");
  registry.Register<BackManager>("BackManager");
  registry.Register<SoundBoard>("SoundBoard");
}

// Built on the first call and shared by later ones, so callers may keep the reference.
const std::vector<std::string>& BuildList() {
  static const std::vector<std::string> scenes = {"SceneSplash", "SceneTitle", "SceneCreate",
                                                  "SceneGame"};
  return scenes;
}

}  // namespace game
