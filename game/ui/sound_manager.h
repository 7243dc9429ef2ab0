// The one place the game plays music and sound effects through. A component on the kept object
// "[SoundManager]", which also holds the audio listener.
//
// Every sound name gets one player of its own, made on first use and kept for the run, so
// playing a sound again restarts it instead of overlapping it. At most one player is the
// current music. Two switches in the preference store decide what is heard: with music off the
// music still plays at volume 0 (switching on makes it audible where it has got to); with
// effects off effects are not started at all.
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class SoundPlayer;
}

namespace game {

class SoundManager : public engine::Component {
 public:
  static constexpr std::string_view PATH = "Sounds/";
  static constexpr float BGM_VOLUME_MAX = 0.55f;

  // The live instance, creating "[SoundManager]" (with the audio listener) when there is none.
  static SoundManager& GetInstance();

  // Preference switches "BGM", "SOUND", "VOICE": on only when the stored value is exactly 1;
  // a missing key reads as on. The setters store 1 or 0 (no flush).
  bool isEnableBGM() const;
  // Also gives the current music its new volume at once.
  void SetEnableBGM(bool on);
  bool isEnableSFX() const;
  void SetEnableSFX(bool on);
  // Stored only; nothing in the game plays as voice.
  bool isEnableVoice() const;
  void SetEnableVoice(bool on);

  // Plays "Sounds/<fileName>" from its start at `volume` (0..1) as an effect and returns its
  // player; nullptr, with nothing played, when effects are off or the clip does not exist.
  engine::SoundPlayer* PlaySFX(const std::string& fileName, float volume = 1, bool isLoop = false);
  // Stops the player of "Sounds/<fileName>", music or effect, making the player if the sound
  // was never played. Leaves the current music as it is, even when that is the one stopped.
  void Stop(const std::string& fileName);

  // Makes "Sounds/<fileName>" the current music, started from its beginning, and returns its
  // player. Asking for the current music again changes nothing, even when it was stopped
  // with Stop. A missing clip stops the current music and returns nullptr.
  engine::SoundPlayer* PlayBGM(const std::string& fileName, bool isLoop = true);
  // Stops the current music, if any, and leaves none current.
  void StopBGM();
  engine::SoundPlayer* CurrentBgm() const { return currentBgm.get(); }

  // The kept player for the full resource path `fileName` ("Sounds/chick"), made on first
  // use; nullptr for a clip that does not exist or cannot be read, remembered so that it is
  // looked for only once.
  engine::SoundPlayer* GetSound(const std::string& fileName);

 protected:
  void OnCreated() override;

 private:
  // Loads the clip and makes its "audioSource" child with a silent player, or returns nullptr.
  engine::SoundPlayer* GetNewSound(const std::string& fileName);
  // Plays the player of the full path from its start with the given volume and loop flag.
  engine::SoundPlayer* Play(const std::string& fileName, float volume, bool isLoop);

  static engine::Ref<SoundManager> instance;

  std::map<std::string, engine::Ref<engine::SoundPlayer>, std::less<>> dic;
  engine::Ref<engine::SoundPlayer> currentBgm;
  float _bgmVolume = BGM_VOLUME_MAX;
  float _sfxVolume = 1;
  float _voiceVolume = 1;  // kept beside the others; no sound of the game plays as voice
};

}  // namespace game
