// One video of the video window: its thumbnail, downloaded once the slot has come into view,
// over a loading indicator; a press opens the video's watch page.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"
#include "engine/gfx/picture_store.h"
#include "game/services/youtube_manager.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class YoutubeSlot : public engine::Component {
 public:
  template <class Reader>
  void ReadFields(Reader&) {}

  // Shows `data` from scratch: loading indicator on, no thumbnail, any download stopped.
  void Init(const YoutubeManager::VideoData& data);
  // The slot is in view: starts its download unless it was seen since the last Init.
  void Show();

  engine::Ref<engine::Button> btn;
  engine::Ref<engine::Image> img_bg;
  engine::Ref<engine::Image> img_thumbnail;
  engine::Ref<engine::GameObject> loading_mc;
  std::optional<YoutubeManager::VideoData> videoData;
  bool isVisible = false;
  bool isLoaded = false;
  engine::RoutineHandle loadRoutine;

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnButtonClick();
  // Back to the loading indicator, the picture let go.
  void ReleaseThumbnail();
  engine::Routine LoadImageRoutine();

  engine::Picture thumbnail_;        // what img_thumbnail shows
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
