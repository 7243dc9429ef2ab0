// Scene-data names of the sound components: "SoundPlayer" (SoundPlayer) and "AudioListener".
#pragma once

namespace engine {

class ComponentRegistry;

// Call once at start-up, before scenes are loaded.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
