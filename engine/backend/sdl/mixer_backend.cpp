#include "engine/backend/sdl/mixer_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/backend/sdl/audio_device.h"

namespace engine {

namespace {

constexpr int kInitialChannels = 16;
// Voice ids keep the channel in their low bits; more channels than this would not fit.
constexpr int kChannelBits = 16;
constexpr int kMaxChannels = 1 << 12;

float ClampVolume(float volume) {
  return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

int ChannelOf(VoiceId voice) {
  return static_cast<int>(voice & ((VoiceId{1} << kChannelBits) - 1));
}

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  // Without the Vorbis decoder loaded up front the first OGG clip would pay for it.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    std::fprintf(stderr, "audio: no OGG support in SDL_mixer (%s)\n", Mix_GetError());
  // Exactly this format, which SDL converts for the sound card: the gain and the limiter work on
  // floats. Clips decode to the device's format, and in floats, mono, at their own rate they
  // take half the memory of 16-bit stereo at 44.1 kHz.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, 1, AudioDeviceSamples(), nullptr, 0) != 0) {
    std::fprintf(stderr, "audio: cannot open the sound device (%s); playing silently\n",
                 Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Mix_Pause stamps a channel with SDL_GetTicks() and reads a stamp of 0 as "not paused", so a
  // pause in SDL's first millisecond is lost. Waiting out that millisecond once is cheaper than
  // checking every pause.
  while (SDL_GetTicks() == 0)
    SDL_Delay(1);
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const int bytesPerSample = static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8;
  return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(frequency, channels, bytesPerSample));
}

SdlMixerBackend::SdlMixerBackend(int frequency, int channels, int bytesPerSample)
    : frequency_(frequency),
      bytesPerFrame_(channels * bytesPerSample),
      limiter_(kHeadroom, kCeiling, kLimiterReleaseSeconds * static_cast<float>(frequency)) {
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
  GrowGains();
  Mix_SetPostMix(&SdlMixerBackend::LimitMix, &limiter_);
}

SdlMixerBackend::~SdlMixerBackend() {
  // Chunks may only be freed once no channel plays them.
  Mix_HaltChannel(-1);
  Mix_SetPostMix(nullptr, nullptr);
  for (Clip& clip : clips_)
    Mix_FreeChunk(clip.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ClipId SdlMixerBackend::LoadClip(const std::string& path) {
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) {
    std::fprintf(stderr, "audio: cannot load %s: %s\n", path.c_str(), Mix_GetError());
    return kNoClip;
  }
  const double bytesPerSecond = static_cast<double>(frequency_) * bytesPerFrame_;
  clips_.push_back(Clip{chunk, bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0});
  return static_cast<ClipId>(clips_.size() - 1);
}

double SdlMixerBackend::ClipDuration(ClipId clip) const {
  if (clip < 0 || static_cast<std::size_t>(clip) >= clips_.size()) return 0;
  return clips_[static_cast<std::size_t>(clip)].seconds;
}

SdlMixerBackend::Channel* SdlMixerBackend::Find(VoiceId voice) {
  return const_cast<Channel*>(std::as_const(*this).Find(voice));
}

const SdlMixerBackend::Channel* SdlMixerBackend::Find(VoiceId voice) const {
  if (voice == kNoVoice) return nullptr;
  const auto index = static_cast<std::size_t>(ChannelOf(voice));
  if (index >= channels_.size() || channels_[index].voice != voice) return nullptr;
  return &channels_[index];
}

void SdlMixerBackend::GrowGains() {
  const float fadeSamples = kVolumeFadeSeconds * static_cast<float>(frequency_);
  while (gains_.size() < channels_.size()) {
    gains_.push_back(std::make_unique<Gain>());
    gains_.back()->ramp.SetSpeed(fadeSamples);
  }
}

void SdlMixerBackend::ApplyGain(int, void* stream, int length, void* gain) {
  auto* g = static_cast<Gain*>(gain);
  const float target = g->target.load(std::memory_order_relaxed);
  if (g->snap.exchange(false, std::memory_order_acquire)) g->ramp.Snap(target);
  g->ramp.Apply(static_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float),
                target);
}

void SdlMixerBackend::LimitMix(void* limiter, Uint8* stream, int length) {
  static_cast<PeakLimiter*>(limiter)->Apply(reinterpret_cast<float*>(stream),
                                            static_cast<std::size_t>(length) / sizeof(float));
}

int SdlMixerBackend::FreeChannel() {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].voice == kNoVoice && !Mix_Playing(static_cast<int>(i)))
      return static_cast<int>(i);
  }
  const int wanted = std::min(std::max(2 * ChannelCount(), kInitialChannels), kMaxChannels);
  if (wanted <= ChannelCount()) return -1;
  const int first = ChannelCount();
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(wanted)));
  GrowGains();
  return ChannelCount() > first ? first : -1;
}

VoiceId SdlMixerBackend::Play(ClipId clip, float volume, bool loop) {
  if (clip < 0 || static_cast<std::size_t>(clip) >= clips_.size()) {
    std::fprintf(stderr, "audio: cannot play clip %d: not loaded\n", clip);
    return kNoVoice;
  }
  const int channel = FreeChannel();
  if (channel < 0) {
    std::fprintf(stderr, "audio: no free mixer channel\n");
    return kNoVoice;
  }
  // The volume is ours to apply, gliding; the channel itself plays at full volume. A failed
  // start before may have left our gain registered: never twice.
  Mix_Volume(channel, MIX_MAX_VOLUME);
  Gain& gain = *gains_[static_cast<std::size_t>(channel)];
  gain.target.store(ClampVolume(volume), std::memory_order_relaxed);
  gain.snap.store(true, std::memory_order_release);
  Mix_UnregisterEffect(channel, &SdlMixerBackend::ApplyGain);
  // Registered before the play: SDL_mixer drops a channel's effects when its sound ends.
  Mix_RegisterEffect(channel, &SdlMixerBackend::ApplyGain, nullptr, &gain);
  // Mix_PlayChannel answers a channel it does not have with that same number and plays
  // nothing, so only a channel we know is allocated is asked for.
  const int played =
      Mix_PlayChannel(channel, clips_[static_cast<std::size_t>(clip)].chunk, loop ? -1 : 0);
  if (played != channel) {
    std::fprintf(stderr, "audio: cannot play on channel %d: %s\n", channel, Mix_GetError());
    return kNoVoice;
  }
  if (allPaused_) Mix_Pause(channel);
  Channel& slot = channels_[static_cast<std::size_t>(channel)];
  ++slot.generation;
  if (slot.generation == 0) ++slot.generation;  // keeps every id apart from kNoVoice
  slot.voice =
      static_cast<VoiceId>(slot.generation) << kChannelBits | static_cast<VoiceId>(channel);
  slot.clip = clip;
  slot.elapsed = 0;
  slot.loop = loop;
  slot.paused = false;
  return slot.voice;
}

void SdlMixerBackend::Stop(VoiceId voice) {
  if (Channel* slot = Find(voice)) {
    Mix_HaltChannel(ChannelOf(voice));
    slot->voice = kNoVoice;
  }
}

void SdlMixerBackend::Pause(VoiceId voice) {
  if (Channel* slot = Find(voice)) {
    slot->paused = true;
    Mix_Pause(ChannelOf(voice));
  }
}

void SdlMixerBackend::Resume(VoiceId voice) {
  if (Channel* slot = Find(voice)) {
    slot->paused = false;
    if (!allPaused_) Mix_Resume(ChannelOf(voice));
  }
}

void SdlMixerBackend::PauseAll() {
  allPaused_ = true;
  Mix_Pause(-1);
}

void SdlMixerBackend::ResumeAll() {
  allPaused_ = false;
  // Mix_Resume(-1) would also wake the voices paused on their own.
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].voice != kNoVoice && !channels_[i].paused) Mix_Resume(static_cast<int>(i));
  }
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
  if (!Find(voice)) return;
  gains_[static_cast<std::size_t>(ChannelOf(voice))]->target.store(ClampVolume(volume),
                                                                   std::memory_order_relaxed);
}

bool SdlMixerBackend::IsPlaying(VoiceId voice) const {
  return Find(voice) != nullptr;
}

double SdlMixerBackend::Position(VoiceId voice) const {
  const Channel* slot = Find(voice);
  if (!slot) return 0;
  const double duration = ClipDuration(slot->clip);
  if (!slot->loop) return std::min(slot->elapsed, duration);
  return duration > 0 ? std::fmod(slot->elapsed, duration) : 0;
}

void SdlMixerBackend::Advance(double seconds) {
  const bool moving = !allPaused_ && std::isfinite(seconds) && seconds > 0;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    Channel& slot = channels_[i];
    if (slot.voice == kNoVoice) continue;
    if (!Mix_Playing(static_cast<int>(i))) {
      slot.voice = kNoVoice;
    } else if (moving && !slot.paused) {
      slot.elapsed += seconds;
    }
  }
}

}  // namespace engine
