// The settings of this build (assets/Settings/build.json): the scene list, ad units, the app's
// identifiers, the links the game opens and the built-in video list. Read once at start; the game
// does not start without them, since every link and ad unit would be wrong.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct BestVideo {
  std::string id;  // the video site's identifier
  long views = 0;
};

struct BuildSettings {
  // The scenes of the build, in build order: the start-up scene first, the title right after.
  std::vector<std::string> scenes;

  std::string adBanner;
  std::string adInterstitial;
  std::string adReward;
  std::string adOpening;

  std::string packageName;
  std::string storeId;

  std::string storeLink;     // the details page; the store id goes in its "id" query key
  std::string helpDeskLink;  // new-ticket page
  std::string channelLink;
  std::string websiteLink;
  std::string shareLink;
  std::string videoSearchLink;  // the search text is appended

  std::string
      serverAddress;  // the maker's server, https, no trailing path ("--server" replaces it)
  std::string videoWatchLink;         // the video id is appended
  std::string videoThumbnailLink;     // "{0}" stands for the video id
  std::vector<BestVideo> bestVideos;  // most viewed first

  // The settings in `file`, or nullopt with one stderr line naming the file and what is wrong
  // (missing, not JSON, a required text absent or empty, a scene list that is empty or holds
  // anything but distinct non-empty names, a malformed video entry).
  static std::optional<BuildSettings> Load(const std::filesystem::path& file);

  // `link` with its scheme and host replaced by `base` ("https://127.0.0.1:8443"), path kept.
  static std::string WithHost(const std::string& link, const std::string& base);

  // The settings the running game uses; Load sets them (tests may set their own).
  static const BuildSettings& Current();
  static void SetCurrent(BuildSettings settings);
};

}  // namespace game
