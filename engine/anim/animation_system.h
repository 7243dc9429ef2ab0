// Advances every active, enabled animation player once a frame, at FrameStage::Animation
// (after routines and tasks, before tweens), by the scaled frame time times each player's speed.
//
//   AnimationSystem::Install(engine);   // the host does this once; tests too
//
// Players register themselves while active and enabled. Players that an event handler adds or
// removes during the stage take effect from the next frame; one removed mid-stage is not
// advanced again. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class AnimationPlayer;

class AnimationSystem final : public FrameSystem {
 public:
  ~AnimationSystem() override;

  // Makes a system, provides it to `engine` and runs it at the animation stage. A second call
  // replaces the first (its players move over only when next activated).
  static AnimationSystem& Install(Engine& engine);

  void RunFrameStage(Engine& engine) override;
  std::size_t playerCount() const { return players_.size(); }

 private:
  friend class AnimationPlayer;
  void Add(AnimationPlayer* player);
  void Remove(AnimationPlayer* player);

  std::vector<AnimationPlayer*> players_;
  std::vector<std::shared_ptr<AnimationPlayer>> scratch_;
};

}  // namespace engine
