/*
 * Simulates playback with arithmetic alone: loading a clip stores its length, playing it creates a
 * voice record, and Advance adds time to that record until the length is reached. A clip id is an
 * index into the list of lengths. A voice stays in the map exactly as long as it counts as
 * playing, paused or not, so calls with an ended voice id do nothing or return zero.
 */
#include "engine/audio/silent_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/clip_header.h"

namespace engine {

namespace {
float ClampVolume(float v) {
  // std::clamp would pass NaN through, since both of its comparisons are false, so NaN is turned
  // into silence first.
  return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

ClipId SilentAudioBackend::LoadClip(const std::string& path) {
  std::string error;
  const auto header = ReadClipHeader(path, error);
  if (!header) {
    std::fprintf(stderr, "audio: cannot load %s: %s\n", path.c_str(), error.c_str());
    return kNoClip;
  }
  durations_.push_back(header->seconds);
  return static_cast<ClipId>(durations_.size() - 1);
}

double SilentAudioBackend::ClipDuration(ClipId clip) const {
  if (clip < 0 || static_cast<std::size_t>(clip) >= durations_.size()) return 0;
  return durations_[static_cast<std::size_t>(clip)];
}

VoiceId SilentAudioBackend::Play(ClipId clip, float volume, bool loop) {
  if (clip < 0 || static_cast<std::size_t>(clip) >= durations_.size()) {
    std::fprintf(stderr, "audio: cannot play clip %d: not loaded\n", clip);
    return kNoVoice;
  }
  // Ids count up from kNoVoice and are not reused, so a handle to an ended voice cannot reach a
  // newer one.
  const VoiceId id = ++lastVoice_;
  voices_[id] = Voice{clip, 0, ClampVolume(volume), loop, false};
  return id;
}

void SilentAudioBackend::Stop(VoiceId voice) {
  voices_.erase(voice);
}

void SilentAudioBackend::Pause(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
}

void SilentAudioBackend::Resume(VoiceId voice) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}

void SilentAudioBackend::PauseAll() {
  allPaused_ = true;
}

void SilentAudioBackend::ResumeAll() {
  allPaused_ = false;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = ClampVolume(volume);
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
  return voices_.contains(voice);
}

double SilentAudioBackend::Position(VoiceId voice) const {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return 0;
  const Voice& v = it->second;
  const double duration = ClipDuration(v.clip);
  if (!v.loop) return std::min(v.elapsed, duration);
  // Elapsed time runs on across loops: 5 seconds into a 2 second clip is position 1. A zero length
  // would make fmod return NaN.
  return duration > 0 ? std::fmod(v.elapsed, duration) : 0;
}

float SilentAudioBackend::Volume(VoiceId voice) const {
  const auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0f : it->second.volume;
}

void SilentAudioBackend::Advance(double seconds) {
  if (allPaused_ || !std::isfinite(seconds) || seconds <= 0) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!v.paused) v.elapsed += seconds;
    if (!v.loop && v.elapsed >= ClipDuration(v.clip)) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
