/*
 * Resolves the path lists from the scene data into object handles once, at creation, then sets
 * those objects' active flags from the toggle. It listens to the toggle only between OnActivated
 * and OnDeactivated. Activation applies the toggle's present state before connecting, which
 * catches up on changes made while nothing was listening.
 */
#include "game/ui/toggled_objects.h"

#include "engine/core/game_object.h"
#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "engine/ui/toggle.h"

namespace game {

void ToggledObjects::ReadFields(engine::FieldReader& reader) {
  reader.Read("list_active", _activePaths);
  reader.Read("list_deactive", _deactivePaths);
}

void ToggledObjects::OnCreated() {
  toggle = engine::PartLookup(gameObject(), "ToggledObjects").Required<engine::Toggle>("");
  Resolve(_activePaths, list_active);
  Resolve(_deactivePaths, list_deactive);
}

void ToggledObjects::Resolve(const std::vector<std::string>& paths,
                             std::vector<engine::Ref<engine::GameObject>>& into) const {
  for (const std::string& path : paths) {
    engine::GameObject* found = nullptr;
    if (!path.empty()) {
      for (const engine::GameObject* from = &gameObject(); from && !found; from = from->parent())
        found = from->Find(path);
      // Searched from every ancestor, so none holds it: name it the way every missing piece is.
      if (!found) engine::PartLookup(gameObject(), "ToggledObjects").RequiredObject(path);
    }
    // An empty or unresolved path still pushes an empty handle, so entries line up with their
    // paths; OnValueChanged skips such handles.
    into.push_back(found ? found->ref() : engine::Ref<engine::GameObject>());
  }
}

void ToggledObjects::OnActivated() {
  engine::Toggle* t = toggle.get();
  if (!t) return;
  OnValueChanged(t->isOn());
  _connections.Add(t->OnValueChanged.Add(this, &ToggledObjects::OnValueChanged));
}

void ToggledObjects::OnDeactivated() {
  _connections.Clear();
}

void ToggledObjects::OnValueChanged(bool isOn) {
  for (const auto& entry : list_active) {
    if (engine::GameObject* o = entry.get()) o->SetActive(isOn);
  }
  // Runs second, so an object named in both lists ends up with !isOn.
  for (const auto& entry : list_deactive) {
    if (engine::GameObject* o = entry.get()) o->SetActive(!isOn);
  }
}

}  // namespace game
