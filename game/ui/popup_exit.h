// "PopupExit": asks whether to quit. The room opens it when the back key is pressed with no
// popup shown. Yes saves the preferences and ends the program; no (or the back key) closes it.
//
// Template children, directly under the popup: "btn_exit_no", "btn_exit_yes" (Button).
// Main thread only.
#pragma once

#include "engine/core/handle.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
}

namespace game {

class PopupExit : public PopupBase {
 public:
  engine::Ref<engine::Button> btn_exit_no;
  engine::Ref<engine::Button> btn_exit_yes;

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void OnClickExitNo();
  void OnClickExitYes();
};

}  // namespace game
