#include "game/ui/popup_ask.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace game {

namespace {

// Closes, then runs the slot once and clears it. The slot is moved out first: it may assign a
// new one (reopening the question) while it runs.
void Answer(PopupAsk& popup, std::function<void()>& slot) {
  popup.Close();
  std::function<void()> run = std::move(slot);
  slot = nullptr;
  if (run) run();
}

}  // namespace

void PopupAsk::SetMessage(const std::string& msg) {
  if (engine::Label* label = txt_msg.get()) label->SetText(msg);
}

void PopupAsk::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupAsk");
  btn_ask_no = parts.Required<engine::Button>("root/btn_ask_no");
  btn_ask_yes = parts.Required<engine::Button>("root/btn_ask_yes");
  txt_msg = parts.Required<engine::Label>("root/pop_ask_ballon/txt_msg");
}

void PopupAsk::OnEnableChild() {
  if (auto* b = btn_ask_no.get()) b->OnClick.Add(this, &PopupAsk::OnClick_btn_ask_no);
  if (auto* b = btn_ask_yes.get()) b->OnClick.Add(this, &PopupAsk::OnClick_btn_ask_yes);
}

void PopupAsk::OnDisableChild() {
  if (auto* b = btn_ask_no.get()) b->OnClick.Remove(this, &PopupAsk::OnClick_btn_ask_no);
  if (auto* b = btn_ask_yes.get()) b->OnClick.Remove(this, &PopupAsk::OnClick_btn_ask_yes);
}

void PopupAsk::OnClick_btn_ask_no() {
  Answer(*this, OnClickNo);
}

void PopupAsk::OnClick_btn_ask_yes() {
  Answer(*this, OnClickYes);
}

}  // namespace game
