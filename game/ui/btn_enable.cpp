/*
 * Passes the Button's clicks through OnClickButton, which raises this widget's own OnClick while
 * isEnable is set. The subscription lasts from activation to deactivation.
 */
#include "game/ui/btn_enable.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"

namespace game {

void BtnEnable::OnCreated() {
  FindParts();
}

void BtnEnable::FindParts() {
  _found = true;
  engine::PartLookup parts(gameObject(), "BtnEnable");
  btn = parts.Required<engine::Button>("");
  btn_on = parts.RequiredObject("on");
  btn_off = parts.RequiredObject("off");
}

void BtnEnable::OnActivated() {
  if (engine::Button* button = btn.get())
    _connections.Add(button->OnClick.Add(this, &BtnEnable::OnClickButton));
}

void BtnEnable::OnDeactivated() {
  _connections.Clear();
}

void BtnEnable::IsEnable(bool enable) {
  isEnable = enable;
  // A call that comes before OnCreated looks the parts up here; without this both references would
  // still be empty and the look would not change.
  if (!_found) FindParts();
  if (engine::GameObject* on = btn_on.get()) on->SetActive(isEnable);
  if (engine::GameObject* off = btn_off.get()) off->SetActive(!isEnable);
}

void BtnEnable::OnClickButton() {
  if (isEnable) OnClick.Raise(&gameObject());
}

}  // namespace game
