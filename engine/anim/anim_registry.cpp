/*
 * Ties a component name in scene data to the player class that implements it.
 */
#include "engine/anim/anim_registry.h"

#include "engine/anim/animation_player.h"
#include "engine/io/component_registry.h"

namespace engine {

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<AnimationPlayer>("AnimationPlayer");
}

}  // namespace engine
