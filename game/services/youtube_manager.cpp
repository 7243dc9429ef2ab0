#include "game/services/youtube_manager.h"

#include "game/app/build_settings.h"

namespace game {

std::unique_ptr<YoutubeManager> YoutubeManager::instance;

std::string YoutubeManager::VideoData::GetLink() const {
  return BuildSettings::Current().videoWatchLink + id;
}

std::string YoutubeManager::VideoData::GetThumbnail() const {
  std::string url = BuildSettings::Current().videoThumbnailLink;
  static constexpr std::string_view kSlot = "{0}";
  if (const auto at = url.find(kSlot); at != std::string::npos) url.replace(at, kSlot.size(), id);
  return url;
}

YoutubeManager& YoutubeManager::GetInstance() {
  if (!instance) instance.reset(new YoutubeManager());
  return *instance;
}

void YoutubeManager::DestroyInstance() {
  instance.reset();
}

const std::vector<YoutubeManager::VideoData>& YoutubeManager::BEST_VIDEO() {
  // Built on first use from the settings the game started with (until they are loaded, the
  // list is empty and built again at the next use).
  static std::vector<VideoData> list;
  if (list.empty()) {
    for (const BestVideo& video : BuildSettings::Current().bestVideos)
      list.push_back({video.id, std::to_string(video.views)});
  }
  return list;
}

}  // namespace game
