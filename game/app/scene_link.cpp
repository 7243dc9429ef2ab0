#include "game/app/scene_link.h"

#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "game/app/game_scene_manager.h"

namespace game {

void SceneLink::ReadFields(engine::FieldReader& reader) {
  reader.Read("scene", scene);
}

void SceneLink::OnActivated() {
  if (auto* button = GetComponent<engine::Button>()) button->OnClick.Add(this, &SceneLink::OnClick);
}

void SceneLink::OnDeactivated() {
  if (auto* button = GetComponent<engine::Button>())
    button->OnClick.Remove(this, &SceneLink::OnClick);
}

void SceneLink::OnClick() {
  if (!scene.empty()) GameSceneManager::GetInstance().LoadScene(scene);
}

}  // namespace game
