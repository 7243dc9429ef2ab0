// "PopupReset": asks whether to erase all saved data. Reset shows an interstitial ad when one
// is ready and erases everything once it closes (at once when there is none), then closes;
// the close button only closes.
//
// Template children: "root/btn_reset", "root/btn_close" (Button). Main thread only.
#pragma once


#include "engine/core/handle.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
}

namespace game {

class PopupReset : public PopupBase {
 public:
  engine::Ref<engine::Button> btn_reset;
  engine::Ref<engine::Button> btn_close;

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void OnClickReset();
  void OnClickClose();
  void LogEvent(const char* eventName);
};

}  // namespace game
