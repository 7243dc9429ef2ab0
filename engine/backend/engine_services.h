// The services every running game needs, wired the one way the host does it: the component
// registry with the engine's types, resources and scene loading from the asset folder, the
// interface system, animation and sound. Tests and benchmarks that run real scenes use it too,
// so they exercise the same wiring as the game.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

namespace engine {

class AudioService;
class ComponentRegistry;
class Resources;
class UiSystem;

struct EngineServices {
  ComponentRegistry* registry = nullptr;
  Resources* resources = nullptr;
  std::shared_ptr<UiSystem> ui;
  AudioService* audio = nullptr;
};

// Provides the services to `engine` (each once per engine) and makes Resources its scene
// builder. Sound clips resolve under <assetRoot>/Resources. The pointers live as long as the
// engine.
EngineServices InstallEngineServices(Engine& engine, const std::filesystem::path& assetRoot,
                                     std::unique_ptr<AudioBackend> audioBackend);

}  // namespace engine
