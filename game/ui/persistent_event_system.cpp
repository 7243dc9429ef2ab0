/*
 * Reuses the engine's UiSystem or provides and installs a new one, then attaches a Dispatcher for
 * it to a kept object. The static eventSystem is also the guard: while it is set, Initialize
 * returns at once.
 */
#include "game/ui/persistent_event_system.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace game {

engine::Ref<PersistentEventSystem::Dispatcher> PersistentEventSystem::eventSystem;

void PersistentEventSystem::Initialize() {
  if (eventSystem) return;
  engine::Engine& engine = engine::Engine::Current();
  engine::UiSystem* ui = engine.Service<engine::UiSystem>();
  if (!ui) {
    auto made = std::make_shared<engine::UiSystem>(engine);
    engine.Provide(made);
    made->Install();
    ui = made.get();
  }
  engine::GameObject* object = engine.CreateObject("EventSystem");
  engine.KeepAcrossLoads(object);
  eventSystem = object->AddComponent<Dispatcher>(*ui)->ref<Dispatcher>();
}

}  // namespace game
