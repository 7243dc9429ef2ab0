#include "game/ui/btn_enable.h"

#include "engine/ui/button.h"

namespace game {

void BtnEnable::OnCreated() {
  FindParts();
}

void BtnEnable::FindParts() {
  _found = true;
  auto* button = GetComponent<engine::Button>();
  btn = button ? button->ref<engine::Button>() : engine::Ref<engine::Button>();
  engine::GameObject* on = gameObject().Find("on");
  engine::GameObject* off = gameObject().Find("off");
  btn_on = on ? on->ref() : engine::Ref<engine::GameObject>();
  btn_off = off ? off->ref() : engine::Ref<engine::GameObject>();
}

void BtnEnable::OnActivated() {
  if (engine::Button* button = btn.get()) button->OnClick.Add(this, &BtnEnable::OnClickButton);
}

void BtnEnable::OnDeactivated() {
  if (engine::Button* button = btn.get()) button->OnClick.Remove(this, &BtnEnable::OnClickButton);
}

void BtnEnable::IsEnable(bool enable) {
  isEnable = enable;
  if (!_found) FindParts();
  if (engine::GameObject* on = btn_on.get()) on->SetActive(isEnable);
  if (engine::GameObject* off = btn_off.get()) off->SetActive(!isEnable);
}

void BtnEnable::OnClickButton() {
  if (isEnable) OnClick.Raise(&gameObject());
}

}  // namespace game
