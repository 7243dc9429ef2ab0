/*
 * Keeps one clip, its settings and at most one backend voice in step with the AudioService the
 * player is registered with. Play loads the clip if needed, replaces a running voice and reports
 * the change; Stop, and CheckEnded when the clip has run out, both finish through EndVoice. A set
 * voice_ implies a set registeredWith_, which is why methods dereference it after checking only
 * the voice, and why the voice is dropped before unregistering.
 */
#include "engine/audio/sound_player.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/io/component_registry.h"

namespace engine {

namespace {
float ClampVolume(float v) {
  if (std::isnan(v)) return 0;
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

SoundPlayer::~SoundPlayer() {
  // The engine switches a player off before freeing it; this covers a player freed by hand.
  if (!registeredWith_) return;
  // The voice is stopped on the backend directly and not through Stop, so no change is reported
  // from a player that is being destroyed.
  if (voice_ != kNoVoice) registeredWith_->backend().Stop(voice_);
  registeredWith_->Unregister(this);
}

void SoundPlayer::ReadFields(FieldReader& reader) {
  std::string clip;
  if (reader.Read("clip", clip)) SetClip(std::move(clip));
  float volume = 1;
  if (reader.Read("volume", volume)) {
    // A value outside the range, NaN included, is reported and leaves the old volume, unlike
    // SetVolume, which clamps.
    if (volume >= 0 && volume <= 1) {
      volume_ = volume;
    } else {
      reader.Error("volume " + std::to_string(volume) + " is outside 0..1");
    }
  }
  reader.Read("loop", loop_);
  reader.Read("playOnAwake", playOnAwake);
}

AudioService* SoundPlayer::Service() const {
  if (registeredWith_) return registeredWith_;
  // Before the player's object is active there is no registration yet; the running engine's
  // service is the one it will join.
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->Service<AudioService>() : nullptr;
}

void SoundPlayer::SetClip(std::string clip) {
  if (clip == clip_) return;
  // Stop reports the change under clipName_, so it must run while the old name is still in place.
  Stop();
  clip_ = std::move(clip);
  clipName_ = AudioService::ClipName(clip_);
  clipId_ = kNoClip;
  clipLoaded_ = false;
}

bool SoundPlayer::HasClip() {
  if (clip_.empty()) return false;
  if (!clipLoaded_) {
    AudioService* audio = Service();
    if (!audio) return false;
    clipId_ = audio->LoadClip(clip_);
    // A failed load is remembered as well, so a missing file is tried once and not at every Play;
    // SetClip clears this.
    clipLoaded_ = true;
  }
  return clipId_ != kNoClip;
}

void SoundPlayer::SetVolume(float volume) {
  volume_ = ClampVolume(volume);
  if (voice_ != kNoVoice) registeredWith_->backend().SetVolume(voice_, volume_);
}

void SoundPlayer::Play() {
  if (!isActiveAndEnabled()) {
    std::fprintf(stderr, "audio: cannot play '%s': the player is not active\n", clipName_.c_str());
    return;
  }
  if (!registeredWith_) {
    // The service came after the player's object was switched on.
    auto* audio = engine().Service<AudioService>();
    if (!audio) return;
    audio->Register(this);
  }
  if (!HasClip()) return;
  AudioService* audio = registeredWith_;
  AudioBackend& backend = audio->backend();
  const bool restarting = voice_ != kNoVoice;
  // A restart reports no stop for the old voice: listeners hear only the new start, or a stop if
  // the backend gives no voice.
  if (restarting) backend.Stop(voice_);
  paused_ = false;
  voice_ = backend.Play(clipId_, volume_, loop_);
  const std::string name = clipName_;  // a handler may change the clip
  if (voice_ != kNoVoice) {
    audio->ReportChange(name, true);
  } else if (restarting) {
    audio->ReportChange(name, false);
  }
}

void SoundPlayer::Stop() {
  if (voice_ == kNoVoice) return;
  registeredWith_->backend().Stop(voice_);
  EndVoice();
}

void SoundPlayer::Pause() {
  if (voice_ == kNoVoice || paused_) return;
  registeredWith_->backend().Pause(voice_);
  paused_ = true;
}

void SoundPlayer::UnPause() {
  if (voice_ == kNoVoice || !paused_) return;
  registeredWith_->backend().Resume(voice_);
  paused_ = false;
}

bool SoundPlayer::isPlaying() const {
  return voice_ != kNoVoice && !paused_ && registeredWith_->backend().IsPlaying(voice_);
}

double SoundPlayer::time() const {
  return voice_ != kNoVoice ? registeredWith_->backend().Position(voice_) : 0.0;
}

void SoundPlayer::OnActivated() {
  if (auto* audio = engine().Service<AudioService>()) audio->Register(this);
  if (playOnAwake) Play();
}

void SoundPlayer::OnDeactivated() {
  Stop();
  if (registeredWith_) registeredWith_->Unregister(this);
}

void SoundPlayer::CheckEnded() {
  if (voice_ != kNoVoice && !registeredWith_->backend().IsPlaying(voice_)) EndVoice();
}

void SoundPlayer::EndVoice() {
  // The state is cleared before the report, so a handler that queries the player or calls Play
  // finds it stopped.
  voice_ = kNoVoice;
  paused_ = false;
  const std::string name = clipName_;
  if (registeredWith_) registeredWith_->ReportChange(name, false);
}

}  // namespace engine
