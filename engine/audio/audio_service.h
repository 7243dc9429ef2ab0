// The engine's sound: owns the backend, loads each clip once, knows every active sound player,
// and tells the event log and the scripts what is playing.
//
//   auto& audio = AudioService::Install(engine, std::make_unique<SilentAudioBackend>());
//   audio.SetClipResolver(AudioService::FolderResolver(assets / "Resources"));
//
// Once installed it runs at the start of each frame (input stage): the backend's positions move
// on by the frame's real seconds and players whose clip ended report it, so a sound that ends
// between two frames is seen as stopped by everything in the next frame.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace engine {

class AudioListener;
class SoundPlayer;

class AudioService final : public FrameSystem {
 public:
  // Turns a player's clip text ("Sounds/chick" or a file path) into the path of a file.
  using ClipResolver = std::function<std::string(std::string_view clip)>;

  // `backend` must not be null. Clips are taken as file paths until SetClipResolver.
  explicit AudioService(std::unique_ptr<AudioBackend> backend);
  ~AudioService() override;

  // Makes a service, provides it to `engine` and runs it each frame. Call once per engine (a
  // second call replaces the first service, which must then have no players left).
  static AudioService& Install(Engine& engine, std::unique_ptr<AudioBackend> backend);

  // Resolves a relative clip under `root`: "Sounds/chick" becomes root/Sounds/chick.ogg, or
  // .wav when only that exists; a clip with its .ogg/.wav extension is taken as named; an
  // absolute path is taken as it is.
  static ClipResolver FolderResolver(std::filesystem::path root);
  // The name scripts and the event log use for a clip: its last path part without a .ogg or
  // .wav extension ("Sounds/chick" and "/a/chick.ogg" are both "chick").
  static std::string ClipName(std::string_view clip);

  // Applies to clips loaded after the call. An empty resolver restores plain file paths.
  void SetClipResolver(ClipResolver resolver);
  // The backend's clip for `clip`, loaded on first use. A missing or damaged file gives
  // kNoClip and one line on stderr the first time; it is not tried again.
  ClipId LoadClip(std::string_view clip);

  // Holds every sound while the app is in the background; players keep reporting playing and
  // their positions stay where they are until SetPaused(false).
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // Moves sound time on by `seconds` of real time and reports the clips that ended; the frame
  // stage calls it with the frame's unscaled delta.
  void Update(double seconds);
  void RunFrameStage(Engine& engine) override;

  // Whether an active player of the clip named `clipName` (see ClipName) is playing now;
  // a paused player is not.
  bool IsPlaying(std::string_view clipName) const;

  // Raised when a player starts (true) or stops (false): Play, Stop, a clip change, the
  // player's object switched off, or a non-looping clip ending by itself. A restart raises
  // a start without a stop. Handlers may start and stop players.
  Event<const std::string& /*clip name*/, bool /*started*/> OnSoundChanged;

  // The listener in use (the first of the active ones), or nullptr.
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }

 private:
  friend class SoundPlayer;
  friend class AudioListener;

  void Register(SoundPlayer* player);
  void Unregister(SoundPlayer* player);
  void ReportChange(const std::string& clipName, bool started);
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

  std::unique_ptr<AudioBackend> backend_;
  ClipResolver resolver_;
  std::map<std::string, ClipId, std::less<>> clips_;  // by resolved path, failures included
  std::vector<SoundPlayer*> players_;
  std::vector<AudioListener*> listeners_;
  bool paused_ = false;
};

}  // namespace engine
