// The backend for headless runs and tests: no device, no decoding, but the same state as a real
// one. Clip lengths come from the files' headers; positions move on by the seconds given to
// Advance, and a non-looping voice stops in the Advance that takes it past its clip's end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  ClipId LoadClip(const std::string& path) override;
  double ClipDuration(ClipId clip) const override;

  VoiceId Play(ClipId clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void PauseAll() override;
  void ResumeAll() override;
  void SetVolume(VoiceId voice, float volume) override;

  bool IsPlaying(VoiceId voice) const override;
  double Position(VoiceId voice) const override;

  // Negative or non-finite seconds count as 0.
  void Advance(double seconds) override;

  // The volume a voice plays at (what a real backend would hand the mixer); 0 when not playing.
  float Volume(VoiceId voice) const;
  // Voices playing now, paused ones included.
  std::size_t VoiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    ClipId clip = kNoClip;
    double elapsed = 0;  // seconds played since the start, across loops
    float volume = 1;
    bool loop = false;
    bool paused = false;
  };

  std::vector<double> durations_;  // by ClipId
  std::map<VoiceId, Voice> voices_;
  VoiceId lastVoice_ = kNoVoice;
  bool allPaused_ = false;
};

}  // namespace engine
