/*
 * Turns a JSON settings file into a BuildSettings, all or nothing: Load fills a local object from
 * the table of required texts, then the scenes, then the videos, and the first failure gives
 * nullopt. The settings in use are a separate process-wide object that Load does not touch, so a
 * caller passes the loaded value to SetCurrent before other code reads Current. WithHost is plain
 * text work and uses neither.
 */
#include "game/app/build_settings.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/io/settings.h"

namespace game {

namespace {

struct RequiredText {
  const char* path;
  std::string BuildSettings::*member;
};

// Load treats each row as required, so a new mandatory text needs only a field in BuildSettings
// and a row here. The slash in a path separates nested keys.
constexpr RequiredText kTexts[] = {
    {"ads/banner", &BuildSettings::adBanner},
    {"ads/interstitial", &BuildSettings::adInterstitial},
    {"ads/reward", &BuildSettings::adReward},
    {"ads/opening", &BuildSettings::adOpening},
    {"app/package", &BuildSettings::packageName},
    {"app/storeId", &BuildSettings::storeId},
    {"links/store", &BuildSettings::storeLink},
    {"links/helpDesk", &BuildSettings::helpDeskLink},
    {"links/channel", &BuildSettings::channelLink},
    {"links/website", &BuildSettings::websiteLink},
    {"links/share", &BuildSettings::shareLink},
    {"links/videoSearch", &BuildSettings::videoSearchLink},
    {"server/address", &BuildSettings::serverAddress},
    {"video/watch", &BuildSettings::videoWatchLink},
    {"video/thumbnail", &BuildSettings::videoThumbnailLink},
};

// The static is built on the first call, so until SetCurrent runs, readers get default settings
// with empty texts and lists.
BuildSettings& CurrentSettings() {
  static BuildSettings settings;
  return settings;
}

// Returns false so that the bool readers can report and fail in one statement; Load ignores the
// result and returns nullopt itself.
bool Fail(const std::filesystem::path& file, const std::string& what) {
  std::fprintf(stderr, "settings: %s: %s\n", file.string().c_str(), what.c_str());
  return false;
}

// Appends to `out` as it goes, so a failure can leave the earlier names there; Load then drops the
// whole object.
bool ReadScenes(const nlohmann::json& root, const std::filesystem::path& file,
                std::vector<std::string>& out) {
  const nlohmann::json* list = engine::FindSetting(root, "scenes");
  if (!list || !list->is_array() || list->empty())
    return Fail(file, "\"scenes\" must be a non-empty array of scene names");
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
      return Fail(file, "\"scenes\" entry " + std::to_string(i) + " must be a scene name");
    const std::string& name = entry.get_ref<const std::string&>();
    // A scene listed twice would make build indices past it point at the wrong scene.
    if (std::find(out.begin(), out.end(), name) != out.end())
      return Fail(file, "\"scenes\" lists '" + name + "' twice");
    out.push_back(name);
  }
  return true;
}

bool ReadVideos(const nlohmann::json& root, const std::filesystem::path& file,
                std::vector<BestVideo>& out) {
  // Unlike the scene list, an empty array is accepted here.
  const nlohmann::json* list = engine::FindSetting(root, "video/list");
  if (!list || !list->is_array()) return Fail(file, "\"video/list\" must be an array");
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    const auto id = entry.is_object() ? entry.find("id") : entry.end();
    const auto views = entry.is_object() ? entry.find("views") : entry.end();
    // The order of the tests matters: each iterator is compared with end() before it is
    // dereferenced. Views written as 12.0 or "12" are refused, as neither is a JSON integer.
    if (!entry.is_object() || id == entry.end() || !id->is_string() || views == entry.end() ||
        !views->is_number_integer())
      return Fail(file, "\"video/list\" entry " + std::to_string(i) +
                            " must be {\"id\": text, \"views\": integer}");
    out.push_back({id->get<std::string>(), views->get<long>()});
  }
  return true;
}

}  // namespace

std::optional<BuildSettings> BuildSettings::Load(const std::filesystem::path& file) {
  const std::optional<nlohmann::json> root = engine::LoadSettings(file);
  if (!root) return std::nullopt;
  BuildSettings settings;
  for (const RequiredText& text : kTexts) {
    const nlohmann::json* value = engine::FindSetting(*root, text.path);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
      Fail(file, std::string("\"") + text.path + "\" must be a non-empty text");
      return std::nullopt;
    }
    settings.*text.member = value->get<std::string>();
  }
  if (!ReadScenes(*root, file, settings.scenes)) return std::nullopt;
  if (!ReadVideos(*root, file, settings.bestVideos)) return std::nullopt;
  return settings;
}

std::string BuildSettings::WithHost(const std::string& link, const std::string& base) {
  const auto scheme = link.find("://");
  // Skipping the three characters of "://" makes the next slash the start of the path. A link with
  // no scheme, or no slash after its host, gives the base plus "/".
  const auto path = scheme == std::string::npos ? std::string::npos : link.find('/', scheme + 3);
  std::string host = base;
  // The kept path brings its own leading slash, so a base ending in one would double it.
  while (!host.empty() && host.back() == '/')
    host.pop_back();
  return host + (path == std::string::npos ? std::string("/") : link.substr(path));
}

const BuildSettings& BuildSettings::Current() {
  return CurrentSettings();
}

void BuildSettings::SetCurrent(BuildSettings settings) {
  // Assigns into the same object, so a reference from Current() stays valid and shows the new
  // values, but pointers into its old strings or lists do not survive.
  CurrentSettings() = std::move(settings);
}

}  // namespace game
