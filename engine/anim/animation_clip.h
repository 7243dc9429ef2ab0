// Animation clips: keyframed tracks on child paths and timed events, read from JSON files
// under <assetRoot>/Resources/<path>.json ("Animations/pet@idle").
//
//   { "name": "pet@idle", "length": 1.0, "loop": true,
//     "tracks": [ { "path": "body", "property": "position",
//                   "interpolation": "linear",
//                   "keys": [ [0, [0, 0]], [0.5, [0, 12]], [1, [0, 0]] ] } ],
//     "events": [ { "time": 1.0, "function": "_OnFinish", "arg": "" } ] }
//
// Fields:
// - "name": the clip's name as players report it; defaults to the last part of its path.
// - "length": seconds, >= 0; defaults to the latest key or event time.
// - "loop": false by default; a clip that does not loop holds its last frame.
// - "tracks[].path": slash-separated child path from the player's object; "" (the default) is
//   the object itself.
// - "tracks[].property" and the shape of each key's value:
//     "position"  [x, y] or [x, y, z]  anchored position of the object's rectangle when it has
//                                      one (x, y only), else the local position
//     "scale"     [x, y] or [x, y, z]  local scale
//     "rotation"  n                    local rotation, degrees counter-clockwise
//     "color"     [r, g, b] or [r, g, b, a], 0..1: the colour of the object's Image or Label;
//                                      with three numbers alpha is left alone
//     "alpha"     n, 0..1              only the colour's alpha
//     "active"    true | false         the object's own active flag
//     "sprite"    "art/path"           the image's sprite
//   With two (or three) numbers the remaining component keeps its current value.
// - "tracks[].interpolation": "linear" (default) or "stepped"; "active" and "sprite" are always
//   stepped. Before the first key a track holds the first value, after the last the last one.
// - "tracks[].keys": [time, value] pairs, times >= 0 in any order (they are sorted).
// - "events[]": "time" (0..length), "function" (non-empty), "arg" (optional text). Events with
//   the same time fire in file order.
// Unknown fields are errors, as in scene files.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

enum class ClipProperty { Position, Scale, Rotation, Color, Alpha, Active, Sprite };

struct ClipKey {
  float time = 0;
  std::array<float, 4> value{};  // numbers (bool as 0/1), `components` of them used
  std::string sprite;            // "sprite" tracks only
};

struct ClipTrack {
  std::string path;
  ClipProperty property = ClipProperty::Position;
  bool stepped = false;
  int components = 1;         // how many numbers each key sets
  std::vector<ClipKey> keys;  // sorted by time, at least one
};

struct ClipEvent {
  float time = 0;
  std::string function;
  std::string arg;
};

struct AnimationClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;  // sorted by time, file order within one time
};

// Reads a clip document; nullopt with a one-line `error` naming where the data is wrong.
std::optional<AnimationClip> ParseAnimationClip(const nlohmann::json& document, std::string& error);

// Clips by resource path, each read once and kept for the engine's life.
//
// Players find it with AnimationLibrary::For(engine): the host may provide one; otherwise the
// first player to need it makes one over the Resources service's asset root and provides it.
// Main thread only.
class AnimationLibrary {
 public:
  // `assetRoot` holds Resources/; empty means there is nowhere to read clips from.
  explicit AnimationLibrary(std::filesystem::path assetRoot);

  // The engine's library, made and provided on first use when the host gave none.
  static AnimationLibrary& For(Engine& engine);

  // The clip at `path` (no extension), or nullptr when it is missing or malformed; the first
  // failure prints one stderr line and the path is not read again.
  std::shared_ptr<const AnimationClip> Get(std::string_view path);
  // Puts a clip in under `path` without a file (replacing what was there).
  void Add(std::string path, AnimationClip clip);

 private:
  std::shared_ptr<const AnimationClip> Load(const std::string& path);

  std::filesystem::path assetRoot_;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;  // null: failed
};

}  // namespace engine
