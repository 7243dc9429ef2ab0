// The maker's most watched videos, built into the app (assets/Settings/build.json), most
// viewed first, and the addresses of their watch and thumbnail pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {

class YoutubeManager {
 public:
  struct VideoData {
    std::string id;     // the video site's identifier
    std::string value;  // view count in decimal digits; carried along, not shown

    // The watch page: the build's watch link with the id appended.
    std::string GetLink() const;
    // The picture: the build's thumbnail address with the id in place of "{0}".
    std::string GetThumbnail() const;
  };

  static YoutubeManager& GetInstance();
  static void DestroyInstance();  // tests only

  // The build's list, read from the settings when the class is first used.
  static const std::vector<VideoData>& BEST_VIDEO();
  const std::vector<VideoData>& GetData() const { return BEST_VIDEO(); }

 private:
  YoutubeManager() = default;
  static std::unique_ptr<YoutubeManager> instance;
};

}  // namespace game
