#include "engine/backend/sdl/background_mixer.h"

#include <SDL.h>

#include <cstdio>

#include "engine/audio/clip_header.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/backend/sdl/mixer_backend.h"

namespace engine {

BackgroundMixer::BackgroundMixer() {
  worker_ = SDL_CreateThread(&BackgroundMixer::OpenOnWorker, "audio-open", this);
  // Without a thread the device is opened here, as it was before there was a worker.
  if (worker_ == nullptr) OpenOnWorker(this);
}

BackgroundMixer::~BackgroundMixer() {
  // The open must not outlive us: SDL's audio would stay up with nobody to close it.
  if (worker_ != nullptr) SDL_WaitThread(worker_, nullptr);
}

int BackgroundMixer::OpenOnWorker(void* self) {
  auto* mixer = static_cast<BackgroundMixer*>(self);
  mixer->opened_ = SdlMixerBackend::Open();
  mixer->done_ = true;
  return 0;
}

AudioBackend* BackgroundMixer::Backend(bool wait) {
  if (backend_) return backend_.get();
  if (!wait && !done_) return nullptr;
  if (worker_ != nullptr) SDL_WaitThread(worker_, nullptr);
  worker_ = nullptr;
  backend_ = std::move(opened_);
  hasDevice_ = backend_ != nullptr;
  // SdlMixerBackend::Open has said why on stderr.
  if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
  for (Clip& clip : clips_)
    clip.real = backend_->LoadClip(clip.path);
  if (allPaused_) backend_->PauseAll();
  return backend_.get();
}

bool BackgroundMixer::Opened() {
  return Backend(false) != nullptr;
}

ClipId BackgroundMixer::LoadClip(const std::string& path) {
  Clip clip{path};
  if (AudioBackend* backend = Backend(false)) {
    clip.real = backend->LoadClip(path);
    if (clip.real == kNoClip) return kNoClip;
  } else {
    // A file the mixer could not read must give kNoClip now, as it would with the device open.
    std::string error;
    const auto header = ReadClipHeader(path, error);
    if (!header) {
      std::fprintf(stderr, "audio: cannot load %s: %s\n", path.c_str(), error.c_str());
      return kNoClip;
    }
    clip.seconds = header->seconds;
  }
  clips_.push_back(std::move(clip));
  return static_cast<ClipId>(clips_.size() - 1);
}

double BackgroundMixer::ClipDuration(ClipId clip) const {
  if (clip < 0 || static_cast<std::size_t>(clip) >= clips_.size()) return 0;
  const Clip& c = clips_[static_cast<std::size_t>(clip)];
  return backend_ ? backend_->ClipDuration(c.real) : c.seconds;
}

VoiceId BackgroundMixer::Play(ClipId clip, float volume, bool loop) {
  AudioBackend* backend = Backend(true);
  if (backend == nullptr || clip < 0 || static_cast<std::size_t>(clip) >= clips_.size()) {
    std::fprintf(stderr, "audio: cannot play unknown clip %d\n", clip);
    return kNoVoice;
  }
  return backend->Play(clips_[static_cast<std::size_t>(clip)].real, volume, loop);
}

// Voices exist only once a backend has taken over, so before that there is nothing to act on.
void BackgroundMixer::Stop(VoiceId voice) {
  if (backend_) backend_->Stop(voice);
}
void BackgroundMixer::Pause(VoiceId voice) {
  if (backend_) backend_->Pause(voice);
}
void BackgroundMixer::Resume(VoiceId voice) {
  if (backend_) backend_->Resume(voice);
}
void BackgroundMixer::SetVolume(VoiceId voice, float volume) {
  if (backend_) backend_->SetVolume(voice, volume);
}
bool BackgroundMixer::IsPlaying(VoiceId voice) const {
  return backend_ && backend_->IsPlaying(voice);
}
double BackgroundMixer::Position(VoiceId voice) const {
  return backend_ ? backend_->Position(voice) : 0;
}

void BackgroundMixer::PauseAll() {
  allPaused_ = true;
  if (backend_) backend_->PauseAll();
}
void BackgroundMixer::ResumeAll() {
  allPaused_ = false;
  if (backend_) backend_->ResumeAll();
}

void BackgroundMixer::Advance(double seconds) {
  if (AudioBackend* backend = Backend(false)) backend->Advance(seconds);
}

}  // namespace engine
