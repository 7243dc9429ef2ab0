/*
 * Listens to a button while active and, on a click, asks the scene manager to load the named
 * scene.
 */
#include "game/app/scene_link.h"

#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "game/app/game_scene_manager.h"

namespace game {

void SceneLink::ReadFields(engine::FieldReader& reader) {
  reader.Read("scene", scene);
}

void SceneLink::OnCreated() {
  btn = engine::PartLookup(gameObject(), "SceneLink").Required<engine::Button>("");
}

void SceneLink::OnActivated() {
  // Paired with the Clear in OnDeactivated; without it, each reactivation would add another load
  // per click.
  if (engine::Button* button = btn.get())
    _connections.Add(button->OnClick.Add(this, &SceneLink::OnClick));
}

void SceneLink::OnDeactivated() {
  _connections.Clear();
}

void SceneLink::OnClick() {
  // With no scene name the click does nothing.
  if (!scene.empty()) GameSceneManager::GetInstance().LoadScene(scene);
}

}  // namespace game
