// Sound through SDL_mixer: each voice is one mixer channel. Clips are decoded into memory when
// loaded (Mix_LoadWAV reads OGG Vorbis and WAV alike).
//
// Voice ids carry their channel and a per-channel generation, so an id whose channel has since
// gone to another voice reads as stopped and Stop on it leaves the new voice alone.
//
// A voice's end is noticed by polling Mix_Playing in Advance rather than through
// Mix_ChannelFinished: that callback runs on SDL's audio thread and takes no user pointer, so
// routing it to a backend would need a global. Polling keeps every state change on the main
// thread.
//
// Positions are counted from the seconds given to Advance (SDL_mixer cannot report them), so
// they run a frame behind what is heard. Main thread only.
//
// The mix is made in floating point, so voices add up without clipping, and a limiter over the
// sum keeps it under full scale: a fixed headroom gain first, then a peak limiter for the rare
// moment when loud voices meet (the music, a chick's peep and a door knock at once). Volumes
// glide over kVolumeFadeSeconds on the audio thread, so muting and unmuting fade instead of
// stepping; a voice starts at its volume at once.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mix_dsp.h"

namespace engine {

class SdlMixerBackend final : public AudioBackend {
 public:
  // Opens the default audio device (SDL_AUDIODRIVER picks the driver; "dummy" needs no sound
  // card). nullptr, with one line on stderr, when there is no device: the caller then uses the
  // silent backend.
  static std::unique_ptr<SdlMixerBackend> Open();
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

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

  void Advance(double seconds) override;

  // Mixer channels allocated so far; grows when every channel is busy.
  int ChannelCount() const { return static_cast<int>(channels_.size()); }

  // The device: the clips' own rate and one channel (the game's sounds are not placed).
  static constexpr int kFrequency = 22050;
  static constexpr float kVolumeFadeSeconds = 0.04f;
  // The mix is scaled by kHeadroom, and the limiter keeps it within kCeiling of full scale.
  static constexpr float kHeadroom = 0.6f;
  static constexpr float kCeiling = 0.9f;
  static constexpr float kLimiterReleaseSeconds = 0.08f;

 private:
  struct Clip {
    Mix_Chunk* chunk = nullptr;
    double seconds = 0;
  };
  // A channel's volume as the audio thread applies it: the main thread sets `target` (and asks
  // for a jump with `snap` when a voice starts); the ramp is the audio thread's alone.
  struct Gain {
    std::atomic<float> target{0};
    std::atomic<bool> snap{false};
    GainRamp ramp;
  };
  struct Channel {
    VoiceId voice = kNoVoice;  // the voice on this channel now, kNoVoice when free
    std::uint32_t generation = 0;
    ClipId clip = kNoClip;
    double elapsed = 0;
    bool loop = false;
    bool paused = false;
  };

  SdlMixerBackend(int frequency, int channels, int bytesPerSample);

  // The channel that `voice` is still playing on, or nullptr for a stale or unknown id.
  Channel* Find(VoiceId voice);
  const Channel* Find(VoiceId voice) const;
  // A channel with no voice of ours and nothing sounding, allocating more when all are busy;
  // -1 when the mixer refuses.
  int FreeChannel();
  // Keeps one Gain per mixer channel; their addresses never change.
  void GrowGains();

  // SDL_mixer's callbacks, on the audio thread.
  static void ApplyGain(int channel, void* stream, int length, void* gain);
  static void LimitMix(void* limiter, Uint8* stream, int length);

  int frequency_;
  int bytesPerFrame_;
  std::vector<Clip> clips_;  // by ClipId
  std::vector<Channel> channels_;
  std::vector<std::unique_ptr<Gain>> gains_;  // by channel
  PeakLimiter limiter_;
  bool allPaused_ = false;
};

}  // namespace engine
