// "PopupGift": offers to share the game's page through the system share sheet. Opened by the
// title's share button and the ending's surprise button; it stays open after a share.
//
// Template children: "root/btn_share", "root/btn_close" (Button). Main thread only.
#pragma once

#include "engine/core/handle.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
}

namespace game {

class PopupGift : public PopupBase {
 public:
  engine::Ref<engine::Button> btn_share;
  engine::Ref<engine::Button> btn_close;

  // Shares the link of the build settings' "links/share"; a completed share logs
  // "share-complete", any other result nothing.
  void OnClickShare();
  void OnClickClose();

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;
};

}  // namespace game
