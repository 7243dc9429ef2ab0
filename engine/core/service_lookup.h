// The engine services the game uses, reached through the running engine. The host provides
// every one of them before the first scene loads; a missing one is a wiring fault.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/engine.h"

namespace game {

template <class T>
T& Platform() {
  T* service = engine::Engine::Current().Service<T>();
  if (!service) {
    std::fprintf(stderr, "game: service %s was not provided\n", typeid(T).name());
    std::abort();
  }
  return *service;
}

inline engine::Engine& Engine() {
  return engine::Engine::Current();
}

}  // namespace game
