// The animation module's component types for the scene loader.
#pragma once

namespace engine {

class ComponentRegistry;

// Registers AnimationPlayer as "Animator".
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace engine
