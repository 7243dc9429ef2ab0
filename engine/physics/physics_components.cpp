/*
 * Binds the scene names of the physics components to their C++ types; the strings are what scene
 * data refers to, so changing one affects existing scenes, while renaming a class does not.
 */
#include "engine/physics/physics_components.h"

#include "engine/io/component_registry.h"
#include "engine/physics/line_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<PhysicsWorld2D>("PhysicsWorld2D");
  registry.Register<RigidBody2D>("RigidBody2D");
  registry.Register<BoxCollider2D>("BoxCollider2D");
  registry.Register<CircleCollider2D>("CircleCollider2D");
  registry.Register<LineRenderer2D>("LineRenderer2D");
}

}  // namespace engine
