// "PopupAsk": a question with yes and no buttons. The opener sets the message and what each
// answer does, after PopupManager::Open("PopupAsk") returned the popup. Either answer closes
// the popup first and then runs its slot once, so a slot may open the question again with new
// slots; only the pressed answer's slot is cleared. The back key closes it and clears neither.
//
// Template children: "root/btn_ask_no", "root/btn_ask_yes" (Button),
// "root/pop_ask_ballon/txt_msg" (Label). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace game {

class PopupAsk : public PopupBase {
 public:
  // Single slots: assigning replaces what was there. Empty: the answer only closes.
  std::function<void()> OnClickNo;
  std::function<void()> OnClickYes;
  engine::Ref<engine::Button> btn_ask_no;
  engine::Ref<engine::Button> btn_ask_yes;
  engine::Ref<engine::Label> txt_msg;

  void SetMessage(const std::string& msg);

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void OnClick_btn_ask_no();
  void OnClick_btn_ask_yes();
};

}  // namespace game
