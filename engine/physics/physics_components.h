// Registers the physics component types with the scene loader: "PhysicsWorld2D",
// "RigidBody2D", "BoxCollider2D", "CircleCollider2D", "LineRenderer2D".
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
