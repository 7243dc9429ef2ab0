// Makes sure that one pointer-event dispatcher exists for the whole run, before the first scene
// is loaded. Our dispatcher is the engine's UiSystem service (fed by the host's Input); the
// kept object "EventSystem" holds it so that it is reachable like any other scene part.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class UiSystem;
}

namespace game {

class PersistentEventSystem {
 public:
  PersistentEventSystem() = delete;

  // The component on "EventSystem" that holds the dispatcher.
  class Dispatcher : public engine::Component {
   public:
    explicit Dispatcher(engine::UiSystem& ui) : _ui(&ui) {}
    engine::UiSystem& ui() const { return *_ui; }

   private:
    engine::UiSystem* _ui;  // a service of the engine that owns this component
  };

  // Empty until Initialize ran in this engine.
  static engine::Ref<Dispatcher> eventSystem;

  // Once per run, before the first scene loads: creates the kept object "EventSystem" with the
  // engine's UiSystem (providing and installing one when the engine has none). Does nothing
  // when eventSystem is already set.
  static void Initialize();
};

}  // namespace game
