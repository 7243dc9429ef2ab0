// The video window: slides up from below the screen and lists the built-in videos, one slot
// below the other in a vertical scroll view. Thumbnails are downloaded only for slots that
// overlap the viewport, so an opening costs at most a screenful of downloads.
#pragma once

#include <string>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/flow/routine.h"
#include "engine/flow/tween.h"
#include "game/services/youtube_manager.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class ScrollView;
}  // namespace engine

namespace game {

class YoutubeSlot;

class PopupYoutubeWindow : public PopupBase {
 public:
  static constexpr const char* kName = "PopupYoutubeWindow";
  static constexpr float kHiddenY = -1136;  // the panel starts one screen below its place
  static constexpr float kSlideSeconds = 1;

  // The video site's search results for the game's title.
  static std::string url_list();

  // Opens the window and starts its slide-in; nullptr when there is no template. Not called
  // Open: a static Open here would hide PopupBase's virtual Open, so the same call on a
  // PopupYoutubeWindow and on a PopupBase pointer to it would do different things.
  static PopupYoutubeWindow* OpenWindow();

  template <class Reader>
  void ReadFields(Reader&) {}

  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Button> btn_link;
  engine::Ref<engine::Button> btn_close;
  engine::Ref<engine::Button> btn_close2;
  engine::Ref<engine::GameObject> slot_template;
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::ScrollView> scrollRect;
  engine::Ref<engine::RectTransform> viewport;
  std::vector<engine::Ref<YoutubeSlot>> list_slot;
  std::vector<YoutubeManager::VideoData> list_data;
  engine::TweenHandle tween;

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void InitData();
  void InitSlot();
  void InitTween();
  void InitEvent();
  void RemoveEvent();
  void OnClickClose();
  void OnClickLink();
  void OnScrollValueChanged(engine::Vec2 value);
  engine::Routine DisplayRoutine();
  void Display();
  void CheckVisibleSlots();

  bool built_ = false;
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
