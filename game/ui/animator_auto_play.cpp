/*
 * Looks the player up once, in OnCreated, and the activation and deactivation calls go through
 * that stored reference, checking it each time. An empty stateName skips Play on showing but not
 * the Rebind on hiding.
 */
#include "game/ui/animator_auto_play.h"

#include "engine/anim/animation_player.h"
#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"

namespace game {

void AnimatorAutoPlay::ReadFields(engine::FieldReader& reader) {
  reader.Read("stateName", stateName);
}

void AnimatorAutoPlay::OnCreated() {
  anim = engine::PartLookup(gameObject(), "AnimatorAutoPlay").Required<engine::AnimationPlayer>("");
}

void AnimatorAutoPlay::OnActivated() {
  engine::AnimationPlayer* player = anim.get();
  if (player && !stateName.empty()) player->Play(stateName, 0, 0);
}

void AnimatorAutoPlay::OnDeactivated() {
  if (engine::AnimationPlayer* player = anim.get()) player->Rebind();
}

}  // namespace game
