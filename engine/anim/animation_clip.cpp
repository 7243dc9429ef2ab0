/*
 * Turns JSON clip documents into checked in-memory clips and caches them by path. A lookup that
 * misses the cache loads the file, parses it and hands the document to a reader whose helpers
 * return false at the first problem, leaving one message that travels back to the log. Parsed keys
 * and events come out sorted by time and every parsed track has at least one key, which the
 * player's sampling and event code relies on. Failed loads are cached too, so a broken clip costs
 * one attempt.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <utility>

#include "engine/core/engine.h"
#include "engine/io/resources.h"

namespace engine {
namespace {

struct PropertyName {
  std::string_view name;
  ClipProperty property;
};
// ReadTrack's error text spells out the same names, so a new property needs both changed, along
// with a case in ClipReader::Value.
constexpr PropertyName kProperties[] = {
    {"position", ClipProperty::Position}, {"scale", ClipProperty::Scale},
    {"rotation", ClipProperty::Rotation}, {"color", ClipProperty::Color},
    {"alpha", ClipProperty::Alpha},       {"active", ClipProperty::Active},
    {"sprite", ClipProperty::Sprite},
};

// Clip data is small; reading stops at the first problem and says where it is.
class ClipReader {
 public:
  explicit ClipReader(std::string& error) : error_(error) {}

  // Returns false so that callers can report and leave in one statement. The first message wins,
  // and an empty `where` drops the prefix, which document-level errors use.
  bool Fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = where.empty() ? what : where + ": " + what;
    return false;
  }

  bool OnlyKeys(const nlohmann::json& object, const std::string& where,
                std::initializer_list<std::string_view> allowed) {
    for (const auto& item : object.items()) {
      if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end())
        return Fail(where, "unknown field '" + item.key() + "'");
    }
    return true;
  }

  // Reads as double so the range is checked before narrowing: 1e39 is a valid JSON number but does
  // not fit a float, and converting it would be undefined.
  bool Number(const nlohmann::json& value, const std::string& where, float& out) {
    if (!value.is_number()) return Fail(where, "expected a number");
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return Fail(where, "number out of range");
    out = static_cast<float>(d);
    return true;
  }

  // `out` is already overwritten when a negative time is refused, so callers must drop the result
  // on failure.
  bool Time(const nlohmann::json& value, const std::string& where, float& out) {
    if (!Number(value, where, out)) return false;
    if (out < 0) return Fail(where, "time must not be negative");
    return true;
  }

  // A missing field counts as success and leaves `out` alone; callers put the default in first, as
  // ReadTrack does with "linear", or check for empty text afterwards.
  bool Text(const nlohmann::json& object, const char* field, const std::string& where,
            std::string& out) {
    const auto it = object.find(field);
    if (it == object.end()) return true;
    if (!it->is_string()) return Fail(where, std::string("field '") + field + "': expected text");
    out = it->get<std::string>();
    return true;
  }

  // A key's value for `track` into `key`; sets the track's component count from the first key.
  bool Value(const nlohmann::json& value, const std::string& where, ClipTrack& track, ClipKey& key,
             bool first) {
    switch (track.property) {
      case ClipProperty::Rotation:
      case ClipProperty::Alpha:
        track.components = 1;
        return Number(value, where, key.value[0]);
      case ClipProperty::Active:
        if (!value.is_boolean()) return Fail(where, "expected true or false");
        track.components = 1;
        key.value[0] = value.get<bool>() ? 1.0f : 0.0f;
        return true;
      case ClipProperty::Sprite:
        if (!value.is_string()) return Fail(where, "expected an art path");
        key.sprite = value.get<std::string>();
        return true;
      case ClipProperty::Position:
      case ClipProperty::Scale:
        return Numbers(value, where, 2, 3, track, key, first);
      case ClipProperty::Color:
        return Numbers(value, where, 3, 4, track, key, first);
    }
    return false;
  }

 private:
  bool Numbers(const nlohmann::json& value, const std::string& where, std::size_t min,
               std::size_t max, ClipTrack& track, ClipKey& key, bool first) {
    const std::string shape = std::to_string(min) + " or " + std::to_string(max) + " numbers";
    if (!value.is_array() || value.size() < min || value.size() > max)
      return Fail(where, "expected " + shape);
    // Mixing shapes in one track would leave some keys without a component to blend.
    const int count = static_cast<int>(value.size());
    // The count starts at 1, so the first key must skip this comparison. After a first key of [0,
    // 12], a later [0, 12, 5] is refused.
    if (!first && count != track.components)
      return Fail(where, "every key of a track needs the same number of values");
    track.components = count;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!Number(value[i], where, key.value[i])) return false;
    }
    return true;
  }

  std::string& error_;
};

// The property is read before the keys because it decides which value shape each key must have.
bool ReadTrack(ClipReader& in, const nlohmann::json& json, const std::string& where,
               ClipTrack& track) {
  if (!json.is_object()) return in.Fail(where, "expected an object");
  if (!in.OnlyKeys(json, where, {"path", "property", "interpolation", "keys"})) return false;
  if (!in.Text(json, "path", where, track.path)) return false;

  std::string property;
  if (!in.Text(json, "property", where, property)) return false;
  const auto* found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                   [&](const PropertyName& p) { return p.name == property; });
  if (found == std::end(kProperties))
    return in.Fail(where, "property '" + property +
                              "' is not one of position, scale, rotation, color, alpha, active, "
                              "sprite");
  track.property = found->property;

  std::string interpolation = "linear";
  if (!in.Text(json, "interpolation", where, interpolation)) return false;
  if (interpolation != "linear" && interpolation != "stepped")
    return in.Fail(where, "interpolation must be \"linear\" or \"stepped\"");
  // Flags and art paths have nothing to blend, so these properties override even an explicit
  // "linear".
  track.stepped = interpolation == "stepped" || track.property == ClipProperty::Active ||
                  track.property == ClipProperty::Sprite;

  const auto keys = json.find("keys");
  // An empty list must be refused here: ParseAnimationClip takes keys.back() and the player's
  // sampling takes keys.front() without checking.
  if (keys == json.end() || !keys->is_array() || keys->empty())
    return in.Fail(where, "field 'keys': expected a non-empty array of [time, value]");
  for (std::size_t i = 0; i < keys->size(); ++i) {
    const std::string at = where + ".keys[" + std::to_string(i) + "]";
    const nlohmann::json& pair = (*keys)[i];
    if (!pair.is_array() || pair.size() != 2) return in.Fail(at, "expected [time, value]");
    ClipKey key;
    if (!in.Time(pair[0], at, key.time) || !in.Value(pair[1], at, track, key, i == 0)) return false;
    track.keys.push_back(std::move(key));
  }
  // Stable, so keys sharing a time keep file order and make a jump: with two keys at 0.5, values
  // blend towards the first before 0.5 and start from the second at 0.5.
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
  return true;
}

bool ReadEvent(ClipReader& in, const nlohmann::json& json, const std::string& where,
               ClipEvent& event) {
  if (!json.is_object()) return in.Fail(where, "expected an object");
  if (!in.OnlyKeys(json, where, {"time", "function", "arg"})) return false;
  const auto time = json.find("time");
  if (time == json.end()) return in.Fail(where, "field 'time' is missing");
  if (!in.Time(*time, where, event.time)) return false;
  if (!in.Text(json, "function", where, event.function) || !in.Text(json, "arg", where, event.arg))
    return false;
  if (event.function.empty()) return in.Fail(where, "field 'function' is missing or empty");
  return true;
}

}  // namespace

// Problems come back as nullopt with `error` set; on success `error` is empty, whatever it held
// before.
std::optional<AnimationClip> ParseAnimationClip(const nlohmann::json& document,
                                                std::string& error) {
  error.clear();
  ClipReader in(error);
  if (!document.is_object()) {
    in.Fail("", "expected an object");
    return std::nullopt;
  }
  if (!in.OnlyKeys(document, "", {"name", "length", "loop", "tracks", "events"}))
    return std::nullopt;

  AnimationClip clip;
  if (!in.Text(document, "name", "", clip.name)) return std::nullopt;
  if (const auto loop = document.find("loop"); loop != document.end()) {
    if (!loop->is_boolean()) {
      in.Fail("", "field 'loop': expected true or false");
      return std::nullopt;
    }
    clip.loop = loop->get<bool>();
  }

  // Both lists are checked before either is read, because the loops below index into them, and
  // indexing a number or text by position makes the JSON library throw.
  for (const char* list : {"tracks", "events"}) {
    const auto it = document.find(list);
    if (it != document.end() && !it->is_array()) {
      in.Fail("", std::string("field '") + list + "': expected an array");
      return std::nullopt;
    }
  }
  float latest = 0;
  if (const auto tracks = document.find("tracks"); tracks != document.end()) {
    for (std::size_t i = 0; i < tracks->size(); ++i) {
      ClipTrack track;
      if (!ReadTrack(in, (*tracks)[i], "tracks[" + std::to_string(i) + "]", track))
        return std::nullopt;
      latest = std::max(latest, track.keys.back().time);
      clip.tracks.push_back(std::move(track));
    }
  }
  if (const auto events = document.find("events"); events != document.end()) {
    for (std::size_t i = 0; i < events->size(); ++i) {
      ClipEvent event;
      if (!ReadEvent(in, (*events)[i], "events[" + std::to_string(i) + "]", event))
        return std::nullopt;
      latest = std::max(latest, event.time);
      clip.events.push_back(std::move(event));
    }
  }

  // A last key at 1.0 and a last event at 1.5 give a default length of 1.5. An explicit length may
  // be shorter than the last key; playback then stops partway through the blend.
  clip.length = latest;
  if (const auto length = document.find("length"); length != document.end()) {
    if (!in.Time(*length, "length", clip.length)) return std::nullopt;
    // Runs before the sort, so the index in the message is the event's place in the file.
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
      // An event past the end would never fire: almost certainly a slip in the data.
      if (clip.events[i].time > clip.length) {
        in.Fail("events[" + std::to_string(i) + "]", "time is past the clip's length");
        return std::nullopt;
      }
    }
  }
  // The player stops scanning at the first event past its target time, so this order is required.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return clip;
}

AnimationLibrary::AnimationLibrary(std::filesystem::path assetRoot)
    : assetRoot_(std::move(assetRoot)) {}

AnimationLibrary& AnimationLibrary::For(Engine& engine) {
  if (auto* library = engine.Service<AnimationLibrary>()) return *library;
  const Resources* resources = engine.Service<Resources>();
  // Without a Resources service the root is empty: clips put in with Add still work, while file
  // loads fail with a message.
  auto library = std::make_shared<AnimationLibrary>(resources ? resources->assetRoot()
                                                              : std::filesystem::path{});
  engine.Provide(library);
  return *library;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Get(std::string_view path) {
  // The map can be searched with the view itself, so a string is built only on a miss. A null
  // entry counts as a hit.
  if (const auto it = clips_.find(path); it != clips_.end()) return it->second;
  std::string key(path);
  auto clip = Load(key);
  clips_.emplace(std::move(key), clip);
  return clip;
}

// Also replaces a cached failure. Players that already bound the path keep the clip they hold.
// Nothing is validated here, so a clip built in code must bring sorted events and sorted,
// non-empty keys.
void AnimationLibrary::Add(std::string path, AnimationClip clip) {
  clips_[std::move(path)] = std::make_shared<const AnimationClip>(std::move(clip));
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Load(const std::string& path) {
  if (assetRoot_.empty()) {
    std::fprintf(stderr, "anim: no asset folder to read clip '%s' from\n", path.c_str());
    return nullptr;
  }
  // Clip paths come from data: keep them inside the asset folder.
  const std::filesystem::path relative(path);
  // Whole path steps are compared, so a name such as a..b is accepted while a/../b is not.
  const bool escapes = std::any_of(relative.begin(), relative.end(),
                                   [](const std::filesystem::path& step) { return step == ".."; });
  // An absolute path is refused because joining it would replace the asset folder, and an empty
  // one would name a file called just .json.
  if (path.empty() || relative.is_absolute() || escapes) {
    std::fprintf(stderr, "anim: '%s' is not a clip path\n", path.c_str());
    return nullptr;
  }
  const std::filesystem::path file = assetRoot_ / "Resources" / (path + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "anim: clip '%s': cannot read %s\n", path.c_str(), file.c_str());
    return nullptr;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The last argument turns off exceptions; a syntax error yields a discarded value instead.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    std::fprintf(stderr, "anim: clip '%s': %s is not valid JSON\n", path.c_str(), file.c_str());
    return nullptr;
  }
  std::string error;
  auto clip = ParseAnimationClip(document, error);
  if (!clip) {
    std::fprintf(stderr, "anim: clip '%s': %s\n", path.c_str(), error.c_str());
    return nullptr;
  }
  // filename keeps dots where stem would cut them: fx/hit.v2 becomes hit.v2, since `path` carries
  // no extension.
  if (clip->name.empty()) clip->name = relative.filename().string();
  return std::make_shared<const AnimationClip>(std::move(*clip));
}

}  // namespace engine
