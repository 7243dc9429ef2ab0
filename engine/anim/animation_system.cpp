#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation_player.h"

namespace engine {

AnimationSystem::~AnimationSystem() {
  // A replaced system must not leave players pointing at it.
  for (AnimationPlayer* p : players_)
    p->system_ = nullptr;
}

AnimationSystem& AnimationSystem::Install(Engine& engine) {
  if (auto* old = engine.Service<AnimationSystem>())
    engine.RemoveSystem(FrameStage::Animation, old);
  auto system = std::make_shared<AnimationSystem>();
  engine.Provide(system);
  engine.AddSystem(FrameStage::Animation, system.get());
  return *system;
}

void AnimationSystem::Add(AnimationPlayer* player) {
  if (player->system_ == this) return;
  if (player->system_) player->system_->Remove(player);
  player->system_ = this;
  players_.push_back(player);
}

void AnimationSystem::Remove(AnimationPlayer* player) {
  if (player->system_ != this) return;
  player->system_ = nullptr;
  players_.erase(std::find(players_.begin(), players_.end(), player));
}

void AnimationSystem::RunFrameStage(Engine& engine) {
  // Event handlers may activate, deactivate or play other players: walk a snapshot that keeps
  // each one alive, and skip those that left meanwhile.
  scratch_.clear();
  for (AnimationPlayer* p : players_)
    scratch_.push_back(std::static_pointer_cast<AnimationPlayer>(p->shared_from_this()));
  const float dt = engine.time().deltaTime;
  for (const auto& p : scratch_) {
    if (p->system_ == this) p->Advance(dt * p->speed);
  }
  scratch_.clear();
}

}  // namespace engine
