// The sound device, opened on a worker thread so that the first frame does not wait for it (a
// sound server that is not there can take 30 ms to say so).
//
// Until the device is open, clips are only noted (their lengths read from the files' headers)
// and nothing plays; the first Play waits for the open to finish. Once it has, the notes are
// loaded into SDL_mixer, or, when no device could be opened, into a silent backend, and every
// call goes there. The caller sees one backend throughout.
//
// Main thread only, like every AudioBackend; the worker only runs SdlMixerBackend::Open.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct SDL_Thread;

namespace engine {

class BackgroundMixer final : public AudioBackend {
 public:
  // Starts opening the default audio device (SDL_AUDIODRIVER picks the driver).
  BackgroundMixer();
  // Waits for the open to finish, then closes what it opened.
  ~BackgroundMixer() override;
  BackgroundMixer(const BackgroundMixer&) = delete;
  BackgroundMixer& operator=(const BackgroundMixer&) = delete;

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

  // Whether the open has finished and its result taken over (checked without waiting).
  bool Opened();
  // True once opened with a real device, false while opening or when playing silently.
  bool HasDevice() const { return hasDevice_; }

 private:
  struct Clip {
    std::string path;
    double seconds = 0;     // from the header, until the real backend has it
    ClipId real = kNoClip;  // in the backend that took over
  };

  // Takes the open's result over: waits for it when `wait`, else only when it is ready.
  AudioBackend* Backend(bool wait);

  static int OpenOnWorker(void* self);

  // An SDL thread rather than a std::thread: SDL frees what it keeps per thread (its error
  // text) only when its own threads end.
  SDL_Thread* worker_ = nullptr;
  std::unique_ptr<AudioBackend> opened_;  // written by the worker, read after it ended
  std::atomic<bool> done_{false};
  std::unique_ptr<AudioBackend> backend_;  // empty while opening
  std::vector<Clip> clips_;                // by our ClipId
  bool allPaused_ = false;
  bool hasDevice_ = false;
};

}  // namespace engine
