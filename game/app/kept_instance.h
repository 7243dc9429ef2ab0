// The kept managers ("[GameSceneManager]", "[SoundManager]", "[BackManager]", ...): one
// component on a root object named after its class in square brackets, kept across scene
// loads and reached through the class's static `instance`.
//
//   GameSceneManager& GameSceneManager::GetInstance() {
//     return KeptInstance(instance, "[GameSceneManager]");
//   }
//   void GameSceneManager::OnCreated() {
//     if (!KeepAsOnlyInstance(*this, instance)) return;  // a second copy removes itself
//   }
#pragma once

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace game {

// The live instance, or a new one on a new kept root named `objectName`; `furnish` (optional)
// then adds what else that object carries.
template <class T>
T& KeptInstance(engine::Ref<T>& instance, const char* objectName,
                const std::function<void(engine::GameObject&)>& furnish = {}) {
  if (T* live = instance.get()) return *live;
  engine::Engine& engine = engine::Engine::Current();
  engine::GameObject* object = engine.CreateObject(objectName);
  T* manager = object->AddComponent<T>();
  instance = manager->template ref<T>();
  engine.KeepAcrossLoads(object);
  if (furnish) furnish(*object);
  return *manager;
}

// For the manager's created hook: false, with its object destroyed at the end of the frame,
// when another instance is live; otherwise keeps its object across scene loads.
template <class T>
bool KeepAsOnlyInstance(T& self, const engine::Ref<T>& instance) {
  T* live = instance.get();
  if (live && live != &self) {
    self.gameObject().engine().Destroy(&self.gameObject());
    return false;
  }
  self.gameObject().engine().KeepAcrossLoads(&self.gameObject());
  return true;
}

}  // namespace game
