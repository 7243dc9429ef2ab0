// A sound player ("SoundPlayer" in scene data): one clip, a volume, a loop flag, and play,
// stop, pause and is-playing. It plays through the engine's AudioService; without one, or with
// a clip that is missing or damaged, it stays silent and reports not playing.
//
// Scene fields: "clip" (text: a resource path such as "Sounds/chick", or a file path),
// "volume" (0..1, default 1), "loop" (default false), "playOnAwake" (default false; when set the
// player plays each time it becomes active).
//
// Switching the player's object off stops its sound. Main thread only.
#pragma once

#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace engine {

class AudioService;
class FieldReader;

class SoundPlayer : public Component {
 public:
  ~SoundPlayer() override;

  void ReadFields(FieldReader& reader);

  // Replaces the clip (loaded at the next Play); stops the player if it was playing.
  void SetClip(std::string clip);
  const std::string& clip() const { return clip_; }
  // The clip's short name ("chick"), used by scripts and the event log.
  const std::string& clipName() const { return clipName_; }
  // Loads the clip now if it is not loaded yet; false when there is no service, no clip, or the
  // file is missing or damaged.
  bool HasClip();

  // Clamped to 0..1; applies to a sound already playing at once.
  void SetVolume(float volume);
  float volume() const { return volume_; }
  // Takes effect at the next Play.
  void SetLoop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }
  bool playOnAwake = false;

  // Plays the clip from its start, restarting it if it is playing. Does nothing while the
  // player is not active and enabled, or has no clip.
  void Play();
  // Ends the sound; does nothing when it is not playing.
  void Stop();
  // Holds the sound where it is (isPlaying is false until UnPause); nothing when not playing.
  void Pause();
  void UnPause();

  // True from Play until Stop or the clip's end; false while paused.
  bool isPlaying() const;
  bool isPaused() const { return voice_ != kNoVoice && paused_; }
  // Seconds into the clip (wrapping when looping); 0 when not playing.
  double time() const;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  friend class AudioService;

  AudioService* Service() const;
  // Called by the service after the backend advanced: notices a clip that ended by itself.
  void CheckEnded();
  // Forgets the voice and reports the stop, without touching the backend.
  void EndVoice();

  std::string clip_;
  std::string clipName_;
  float volume_ = 1;
  bool loop_ = false;

  ClipId clipId_ = kNoClip;
  bool clipLoaded_ = false;  // clipId_ is the service's answer for clip_ (kNoClip included)
  VoiceId voice_ = kNoVoice;
  bool paused_ = false;
  AudioService* registeredWith_ = nullptr;
};

}  // namespace engine
