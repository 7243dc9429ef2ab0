/*
 * Turns clip texts into backend clip ids and moves the backend's clock on once a frame. A text
 * goes through the resolver to a path, and that path keys the cache in front of the backend.
 * Update advances the backend first, then lets the registered players notice voices that ended.
 * Players and listeners are held as raw pointers, so they must leave before they die; the
 * destructor clears the back pointers of those still here.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/audio/audio_listener.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_player.h"

namespace engine {

AudioService::AudioService(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) {
    std::fprintf(stderr, "audio: no backend given; sound stays silent\n");
    backend_ = std::make_unique<SilentAudioBackend>();
  }
}

AudioService::~AudioService() {
  // Players normally leave when their objects go, before the engine drops its services; any
  // still here (a replaced service) must not keep a pointer to us or a voice of our backend.
  for (SoundPlayer* p : players_) {
    p->registeredWith_ = nullptr;
    p->voice_ = kNoVoice;
    p->paused_ = false;
    // Clip ids are valid only for their backend's lifetime, so the clip must count as not loaded.
    p->clipLoaded_ = false;
  }
  for (AudioListener* l : listeners_)
    l->registeredWith_ = nullptr;
}

AudioService& AudioService::Install(Engine& engine, std::unique_ptr<AudioBackend> backend) {
  // The frame stage was given a raw pointer, so the old service leaves it before Provide puts the
  // new one in its place.
  if (auto* old = engine.Service<AudioService>()) engine.RemoveSystem(FrameStage::Input, old);
  auto service = std::make_shared<AudioService>(std::move(backend));
  engine.Provide(service);
  engine.AddSystem(FrameStage::Input, service.get());
  return *service;
}

AudioService::ClipResolver AudioService::FolderResolver(std::filesystem::path root) {
  return [root = std::move(root)](std::string_view clip) -> std::string {
    const std::filesystem::path path{std::string(clip)};
    if (path.is_absolute()) return path.string();
    const std::string extension = path.extension().string();
    if (extension == ".ogg" || extension == ".wav") return (root / path).string();
    std::error_code ec;
    for (const char* ext : {".ogg", ".wav"}) {
      // The extension is appended, not swapped: "Sounds/chick.v2" has the extension ".v2", so
      // "Sounds/chick.v2.ogg" is tried first. Passing ec makes a failed file check count as no
      // match instead of throwing.
      const auto candidate = root / (std::string(clip) + ext);
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    // Neither exists: name the usual one, so the load's error line shows where it looked.
    return (root / (std::string(clip) + ".ogg")).string();
  };
}

std::string AudioService::ClipName(std::string_view clip) {
  const auto slash = clip.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? clip : clip.substr(slash + 1);
  if (name.ends_with(".ogg") || name.ends_with(".wav")) name.remove_suffix(4);
  return std::string(name);
}

void AudioService::SetClipResolver(ClipResolver resolver) {
  resolver_ = std::move(resolver);
}

ClipId AudioService::LoadClip(std::string_view clip) {
  if (clip.empty()) return kNoClip;
  const std::string path = resolver_ ? resolver_(clip) : std::string(clip);
  // Keyed by the resolved path, so two texts that resolve to one file share an id. A stored
  // kNoClip is returned too, which is why a failed load is not repeated.
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  const ClipId id = backend_->LoadClip(path);
  clips_.emplace(path, id);
  return id;
}

void AudioService::SetPaused(bool paused) {
  // Pauses do not nest: after two SetPaused(true) calls, one SetPaused(false) resumes the sound.
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    backend_->PauseAll();
  } else {
    backend_->ResumeAll();
  }
}

void AudioService::Update(double seconds) {
  backend_->Advance(seconds);
  // Stop handlers may start, stop or switch off players: walk a copy and skip any that left.
  const auto snapshot = players_;
  for (SoundPlayer* p : snapshot) {
    // Membership is checked by address before p is used, because a handler run for an earlier
    // player may have removed this one.
    if (std::find(players_.begin(), players_.end(), p) != players_.end()) p->CheckEnded();
  }
}

void AudioService::RunFrameStage(Engine& engine) {
  Update(engine.time().unscaledDeltaTime);
}

bool AudioService::IsPlaying(std::string_view clipName) const {
  // Several players may share a clip name, so an idle match does not end the search.
  return std::any_of(players_.begin(), players_.end(), [&](const SoundPlayer* p) {
    return p->clipName() == clipName && p->isPlaying();
  });
}

void AudioService::Register(SoundPlayer* player) {
  if (std::find(players_.begin(), players_.end(), player) == players_.end())
    players_.push_back(player);
  player->registeredWith_ = this;
}

void AudioService::Unregister(SoundPlayer* player) {
  std::erase(players_, player);
  player->registeredWith_ = nullptr;
}

void AudioService::ReportChange(const std::string& clipName, bool started) {
  OnSoundChanged.Raise(clipName, started);
}

void AudioService::AddListener(AudioListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  if (!listeners_.empty()) {
    std::fprintf(stderr, "audio: a second audio listener at '%s' is ignored; '%s' is in use\n",
                 listener->gameObject().Path().c_str(),
                 listeners_.front()->gameObject().Path().c_str());
  }
  // The ignored listener is queued all the same: when the front one is removed, the next in line
  // becomes current without registering again.
  listeners_.push_back(listener);
  listener->registeredWith_ = this;
}

void AudioService::RemoveListener(AudioListener* listener) {
  std::erase(listeners_, listener);
  listener->registeredWith_ = nullptr;
}

}  // namespace engine
