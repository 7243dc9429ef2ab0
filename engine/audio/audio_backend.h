// What the sound players need from whatever makes the sound: clips loaded from files, voices
// that play one clip each, and the state of those voices as the main thread sees it.
//
// Two implementations: SilentAudioBackend (headless runs and tests: no device, same state) and
// SdlMixerBackend (engine/backend/sdl: SDL_mixer channels).
//
// Main thread only. A voice's state changes only inside calls made on the main thread (Play,
// Stop, Advance), never behind the caller's back, so the state read between two frames is the
// state the game acts on.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// A loaded clip; valid for the backend's lifetime.
using ClipId = int;
inline constexpr ClipId kNoClip = -1;

// One playing of a clip. Ids are never reused, so a stale id reads as stopped and Stop on it
// does nothing, even after its channel went to another voice.
using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Loads an OGG Vorbis or WAV file. A missing or damaged file gives kNoClip and one line on
  // stderr. Loading the same path twice loads it twice (the service caches by path).
  virtual ClipId LoadClip(const std::string& path) = 0;
  // Length of one pass through the clip in seconds; 0 for kNoClip or an unknown id.
  virtual double ClipDuration(ClipId clip) const = 0;

  // Starts `clip` on a new voice at `volume` (clamped to 0..1), from its start. kNoVoice (and
  // one line on stderr) when the clip is unknown or no voice can be had. A voice started while
  // everything is paused starts paused.
  virtual VoiceId Play(ClipId clip, float volume, bool loop) = 0;
  // Ends the voice now. Unknown, stopped or ended voices: nothing happens.
  virtual void Stop(VoiceId voice) = 0;
  // Holds one voice where it is; it stays playing (IsPlaying) until stopped.
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  // Holds every voice (the app went to the background); voices paused on their own stay
  // paused after ResumeAll.
  virtual void PauseAll() = 0;
  virtual void ResumeAll() = 0;
  // `volume` is clamped to 0..1; a voice at 0 is still playing.
  virtual void SetVolume(VoiceId voice, float volume) = 0;

  // True from Play until Stop, or until the Advance that sees a non-looping voice end. A
  // paused voice is playing.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Seconds into the clip (wrapping for a looping voice); 0 for a voice that is not playing.
  virtual double Position(VoiceId voice) const = 0;

  // Called on the main thread once a frame with the seconds since the last call: positions
  // move on (not while paused) and voices that reached their end stop.
  virtual void Advance(double seconds) = 0;
};

}  // namespace engine
