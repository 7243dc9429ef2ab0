/*
 * Wires up an engine: creates the component registry, resources, UI, animation and audio, attaches
 * them to the engine and returns handles to some of them. Component types are registered before
 * the scene builder is set, so the registry is filled by the time a scene is built.
 */
#include "engine/backend/engine_services.h"

#include <string>

#include "engine/anim/anim_registry.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_service.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/physics/physics_components.h"
#include "engine/ui/ui_registry.h"
#include "engine/ui/ui_system.h"

namespace engine {

EngineServices InstallEngineServices(Engine& engine, const std::filesystem::path& assetRoot,
                                     std::unique_ptr<AudioBackend> audioBackend) {
  EngineServices services;
  auto registry = std::make_shared<ComponentRegistry>();
  RegisterUiComponents(*registry);
  RegisterAnimComponents(*registry);
  RegisterAudioComponents(*registry);
  RegisterPhysicsComponents(*registry);
  engine.Provide(registry);
  services.registry = registry.get();

  auto resources = std::make_shared<Resources>(engine, assetRoot);
  engine.Provide(resources);
  services.resources = resources.get();
  // The lambda keeps a raw pointer and the local shared_ptr ends with this function, so scene
  // loading relies on the reference handed to Provide.
  engine.SetSceneBuilder(
      [r = resources.get()](Engine& e, const std::string& name) { return r->LoadScene(e, name); });

  services.ui = std::make_shared<UiSystem>(engine);
  engine.Provide(services.ui);
  services.ui->Install();
  AnimationSystem::Install(engine);

  services.audio = &AudioService::Install(engine, std::move(audioBackend));
  services.audio->SetClipResolver(AudioService::FolderResolver(assetRoot / "Resources"));
  return services;
}

}  // namespace engine
