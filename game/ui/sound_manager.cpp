/*
 * Plays music and effects through one cached player per clip path, stored in dic. PlaySFX and
 * PlayBGM both end in Play, which gets its player from GetSound; the first request for a path
 * builds it. Music is also tracked in currentBgm, so that one piece runs at a time and its volume
 * can change while it plays. The on/off switches live in the preference store and are read from
 * there when needed.
 */
#include "game/ui/sound_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/sound_player.h"
#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/io/resources.h"
#include "game/app/kept_instance.h"

namespace game {

namespace {

constexpr std::string_view kBgmKey = "BGM";
constexpr std::string_view kSfxKey = "SOUND";
constexpr std::string_view kVoiceKey = "VOICE";

// A missing key or a missing store counts as on; a stored value other than 1 counts as off.
bool ReadSwitch(std::string_view key) {
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  return !prefs || prefs->GetInt(key, 1) == 1;
}

void WriteSwitch(std::string_view key, bool on) {
  if (auto* prefs = engine::CurrentService<engine::PreferenceStore>())
    prefs->SetInt(key, on ? 1 : 0);
}

}  // namespace

engine::Ref<SoundManager> SoundManager::instance;

SoundManager& SoundManager::GetInstance() {
  return KeptInstance(instance, "[SoundManager]", [](engine::GameObject& object) {
    object.AddComponent<engine::AudioListener>();
  });
}

void SoundManager::OnCreated() {
  if (!KeepAsOnlyInstance(*this, instance)) return;
  dic.clear();
  // The music volume is held in a field, so the stored switch has to be applied once at creation.
  _bgmVolume = isEnableBGM() ? BGM_VOLUME_MAX : 0;
}

bool SoundManager::isEnableBGM() const {
  return ReadSwitch(kBgmKey);
}

// Switching music off mutes it and does not stop it, so it is heard again from wherever it has got
// to when switched back on. The volume follows the stored switch, read again after the write.
void SoundManager::SetEnableBGM(bool on) {
  WriteSwitch(kBgmKey, on);
  _bgmVolume = isEnableBGM() ? BGM_VOLUME_MAX : 0;
  if (engine::SoundPlayer* music = currentBgm.get()) music->SetVolume(_bgmVolume);
}

bool SoundManager::isEnableSFX() const {
  return ReadSwitch(kSfxKey);
}

void SoundManager::SetEnableSFX(bool on) {
  WriteSwitch(kSfxKey, on);
}

bool SoundManager::isEnableVoice() const {
  return ReadSwitch(kVoiceKey);
}

void SoundManager::SetEnableVoice(bool on) {
  WriteSwitch(kVoiceKey, on);
}

// The switch is checked only when an effect starts; one that is already playing is not touched by
// a later change. Returns nullptr when effects are off or the clip cannot be loaded.
engine::SoundPlayer* SoundManager::PlaySFX(const std::string& fileName, float volume, bool isLoop) {
  if (!isEnableSFX()) return nullptr;
  return Play(std::string(PATH) + fileName, _sfxVolume * volume, isLoop);
}

void SoundManager::Stop(const std::string& fileName) {
  if (engine::SoundPlayer* player = GetSound(std::string(PATH) + fileName)) player->Stop();
}

engine::SoundPlayer* SoundManager::PlayBGM(const std::string& fileName, bool isLoop) {
  const std::string path = std::string(PATH) + fileName;
  engine::SoundPlayer* player = GetSound(path);
  // The same music again (or no music for no music) is left alone: a scene that asks for the
  // music already running must not restart it.
  if (player == currentBgm.get()) return player;
  // Reached only for different music. When the new clip cannot be loaded, the old music has still
  // been stopped and currentBgm stays empty.
  StopBGM();
  if (engine::SoundPlayer* music = Play(path, _bgmVolume, isLoop)) {
    music->SetVolume(_bgmVolume);
    currentBgm = music->ref<engine::SoundPlayer>();
  }
  return player;
}

void SoundManager::StopBGM() {
  if (engine::SoundPlayer* music = currentBgm.get()) music->Stop();
  currentBgm.reset();
}

// Looks up by full path, PATH included. A failed load is stored as an empty Ref, so later calls
// return nullptr straight from dic.
engine::SoundPlayer* SoundManager::GetSound(const std::string& fileName) {
  if (auto it = dic.find(fileName); it != dic.end()) return it->second.get();
  engine::SoundPlayer* player = GetNewSound(fileName);
  dic.emplace(fileName,
              player ? player->ref<engine::SoundPlayer>() : engine::Ref<engine::SoundPlayer>());
  return player;
}

engine::SoundPlayer* SoundManager::GetNewSound(const std::string& fileName) {
  // Both report a missing or unreadable clip on stderr once; the empty entry GetSound keeps
  // for it means neither is asked again.
  auto* resources = engine().Service<engine::Resources>();
  auto* audio = engine().Service<engine::AudioService>();
  if (!resources || !audio) return nullptr;
  const std::string file = resources->SoundPath(fileName);
  if (file.empty() || audio->LoadClip(file) == engine::kNoClip) return nullptr;

  // The player's object is a child of the manager's, so it lasts as long as the manager does.
  engine::GameObject* object = engine().CreateObject("audioSource", &gameObject());
  auto* player = object->AddComponent<engine::SoundPlayer>();
  player->SetClip(file);
  // Silent until Play sets the real volume.
  player->SetVolume(0);
  return player;
}

engine::SoundPlayer* SoundManager::Play(const std::string& fileName, float volume, bool isLoop) {
  engine::SoundPlayer* player = GetSound(fileName);
  if (!player) return nullptr;
  // A path has a single player, so the same sound never overlaps itself: a second "door" cuts off
  // the first and starts from the beginning.
  if (player->isPlaying()) player->Stop();
  player->SetVolume(volume);
  player->SetLoop(isLoop);
  player->Play();
  return player;
}

}  // namespace game
