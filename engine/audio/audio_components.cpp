/*
 * Binds each sound component type to the name by which the given registry knows it, with one
 * template call per type.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/sound_player.h"
#include "engine/io/component_registry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<SoundPlayer>("SoundPlayer");
  registry.Register<AudioListener>("AudioListener");
}

}  // namespace engine
