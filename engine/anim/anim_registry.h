// The animation module's component types for the scene loader.
#pragma once

namespace engine {

class ComponentRegistry;

// Registers AnimationPlayer as "AnimationPlayer".
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace engine
