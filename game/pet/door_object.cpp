#include "game/pet/door_object.h"

#include "engine/anim/animation_player.h"
#include "engine/ui/button.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {
constexpr const char* SHAKE_STATE = "default";
}  // namespace

void DoorObject::OnCreated() {
  if (engine::GameObject* shake = gameObject().Find("door_state_shake")) {
    if (auto* player = shake->GetComponent<engine::AnimationPlayer>())
      anim = player->ref<engine::AnimationPlayer>();
  }
  if (engine::GameObject* child = gameObject().Find("btn")) {
    if (auto* button = child->GetComponent<engine::Button>()) btn = button->ref<engine::Button>();
  }
}

void DoorObject::OnActivated() {
  if (engine::Button* button = btn.get()) button->OnClick.Add(this, &DoorObject::OnClickBtn);
  if (engine::AnimationPlayer* player = anim.get()) player->SetEnabled(false);
}

void DoorObject::OnDeactivated() {
  if (engine::Button* button = btn.get()) button->OnClick.Remove(this, &DoorObject::OnClickBtn);
}

void DoorObject::Shake() {
  if (engine::AnimationPlayer* player = anim.get()) {
    player->SetEnabled(true);
    const int layer = player->LayerOf(SHAKE_STATE);
    if (layer >= 0) player->Play(SHAKE_STATE, layer, 0);
  }
  SoundManager::GetInstance().PlaySFX("door", 1, false);
}

void DoorObject::OnClickBtn() {
  Shake();
}

}  // namespace game
