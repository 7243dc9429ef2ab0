/*
 * Turns each entry of the Sounds table into a button and decides on a press whether to start,
 * restart or stop that sound. OnCreated collects the buttons once; activation connects them and
 * deactivation disconnects them. What a press does depends on the table's flags and on what
 * SoundManager is playing at that moment.
 */
#include "game/ui/sound_board.h"

#include <algorithm>
#include <utility>

#include "engine/audio/sound_player.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "game/ui/sound_manager.h"

namespace game {

const std::vector<SoundBoard::Sound>& SoundBoard::Sounds() {
  static const std::vector<Sound> sounds = {
      {"Bramblekin_ost", true, true}, {"ending_bgm", true, true}, {"chick", false, false},
      {"door", false, false},         {"washing", false, true},   {"sound_grow", false, false},
      {"saw", false, false},
  };
  return sounds;
}

void SoundBoard::ReadFields(engine::FieldReader&) {}

void SoundBoard::OnCreated() {
  engine::PartLookup parts(gameObject(), "SoundBoard");
  for (const Sound& sound : Sounds()) {
    engine::Ref<engine::Button> button = parts.Required<engine::Button>("btn_" + sound.name);
    // A sound whose button is not found is left out, and the others still work.
    if (button) buttons_.emplace_back(sound.name, std::move(button));
  }
}

void SoundBoard::OnActivated() {
  for (const auto& [name, ref] : buttons_) {
    // The name is copied into the handler, so the handler does not refer to the loop's variables.
    if (engine::Button* button = ref.get())
      _connections.Add(button->OnClick.Add([this, name = name] { OnClickSound(name); }));
  }
}

void SoundBoard::OnDeactivated() {
  _connections.Clear();
}

void SoundBoard::OnClickSound(const std::string& name) {
  const auto& sounds = Sounds();
  const auto it =
      std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
  if (it == sounds.end()) return;
  SoundManager& manager = SoundManager::GetInstance();
  // GetSound takes the full path, while PlayBGM, PlaySFX and Stop put PATH in front themselves and
  // get the bare name.
  engine::SoundPlayer* player = manager.GetSound(std::string(SoundManager::PATH) + name);
  const bool playing = player && player->isPlaying();

  if (it->music) {
    const bool current = player && player == manager.CurrentBgm();
    if (current && playing && it->loop) {
      manager.StopBGM();
      return;
    }
    // The current music stopped by hand would be left silent by PlayBGM: let it go first.
    if (current) manager.StopBGM();
    manager.PlayBGM(name, it->loop);
  } else if (playing && it->loop) {
    manager.Stop(name);
  } else {
    manager.PlaySFX(name, 1, it->loop);
  }
}

}  // namespace game
