/*
 * Plays the shake clip and a sound on each call of Shake, which the door's own button also
 * triggers. The animation player is switched off on activation and stays so until the first shake,
 * and the button subscription lasts only while the component is active.
 */
#include "game/pet/door_object.h"

#include "engine/anim/animation_player.h"
#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {
constexpr const char* SHAKE_STATE = "default";
}  // namespace

void DoorObject::OnCreated() {
  engine::PartLookup parts(gameObject(), "DoorObject");
  anim = parts.Required<engine::AnimationPlayer>("door_state_shake");
  btn = parts.Required<engine::Button>("btn");
}

void DoorObject::OnActivated() {
  if (engine::Button* button = btn.get())
    _connections.Add(button->OnClick.Add(this, &DoorObject::OnClickBtn));
  if (engine::AnimationPlayer* player = anim.get()) player->SetEnabled(false);
}

void DoorObject::OnDeactivated() {
  _connections.Clear();
}

void DoorObject::Shake() {
  if (engine::AnimationPlayer* player = anim.get()) {
    player->SetEnabled(true);
    const int layer = player->LayerOf(SHAKE_STATE);
    // Starting at time 0 lets a second hit restart a shake still in progress.
    if (layer >= 0) player->Play(SHAKE_STATE, layer, 0);
  }
  SoundManager::GetInstance().PlaySFX("door", 1, false);
}

void DoorObject::OnClickBtn() {
  Shake();
}

}  // namespace game
