// How code without an engine at hand reaches the running engine's services (preferences,
// random numbers, resources, analytics, links):
//
//   if (auto* prefs = engine::CurrentService<engine::PreferenceStore>()) prefs->SetInt(key, 1);
//
// The host provides every service before the first scene loads, so a missing one is a wiring
// fault. Like a missing part (part_lookup.h) it must not reach the player: the first lookup of
// that type prints one line naming it,
//   core: no service PreferenceStore was provided
// and every lookup reads as nullptr, so the caller leaves out that piece of work and the game
// goes on. Main thread only.
#pragma once

#include <typeinfo>

#include "engine/core/engine.h"

namespace engine {

// Prints the line above, once per type for the whole run.
void ReportMissingService(const std::type_info& type);

// The service T of the running engine, or nullptr (see above); nullptr without a line when no
// engine is running.
template <class T>
T* CurrentService() {
  Engine* engine = Engine::TryCurrent();
  T* service = engine ? engine->Service<T>() : nullptr;
  if (engine && !service) ReportMissingService(typeid(T));
  return service;
}

}  // namespace engine
