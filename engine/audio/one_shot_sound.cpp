/*
 * Builds a temporary object that carries a sound player and a watcher component, which destroys
 * the object on the first frame it finds the player not playing.
 */
#include "engine/audio/one_shot_sound.h"

#include <string>

#include "engine/audio/sound_player.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

// Removes its object once the player beside it has stopped.
class RemoveWhenSilent : public Component {
 protected:
  void OnFrame() override {
    const auto* player = GetComponent<SoundPlayer>();
    // A paused player also reports not playing, so pausing this sound removes its object too.
    if (!player || !player->isPlaying()) engine().Destroy(&gameObject());
  }
};

}  // namespace

void PlayClipAtPoint(Engine& engine, std::string_view clip, Vec2 position, float volume) {
  GameObject* object = engine.CreateObject("[OneShot] " + std::string(clip));
  object->localPosition = {position.x, position.y, 0};
  auto* player = object->AddComponent<SoundPlayer>();
  player->SetClip(std::string(clip));
  player->SetVolume(volume);
  player->Play();
  object->AddComponent<RemoveWhenSilent>();
}

}  // namespace engine
