// Shared waits for frame routines, cached by exact duration, and delayed callbacks.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/flow/routine.h"

namespace game {

class CommonCallback {
 public:
  // Exact equality for float keys, with the standard hash.
  struct FloatEqualityComparer {
    bool operator()(float x, float y) const { return x == y; }
    std::size_t operator()(float obj) const { return std::hash<float>{}(obj); }
  };

  // The one wait object for `sec` scaled seconds; the same object for every request of the
  // same value. Several routines may wait on it at once (each keeps its own start).
  static const engine::WaitSeconds& WaitForSecond(float sec);

  // A routine, not yet started, that waits `time` scaled seconds and then calls `callback`
  // (if set). Stopping it before the wait is over means the callback never runs.
  static engine::Routine SetTimeout(std::function<void()> callback, float time);

 private:
  using WaitMap = std::unordered_map<float, std::unique_ptr<engine::WaitSeconds>,
                                     FloatEqualityComparer, FloatEqualityComparer>;
  static WaitMap& _dicWaitForSeconds();
};

}  // namespace game
