// The host for tests and `--headless`: a manual clock that steps the engine at a fixed 1/60 s,
// with no window and no sound card. Real time advances by the same step, so real-time waits are
// as deterministic as game-time ones.
#pragma once

#include "engine/core/engine.h"

namespace engine {

class HeadlessHost {
 public:
  static constexpr double kStep = 1.0 / 60.0;

  explicit HeadlessHost(Engine& engine) : engine_(engine) {}

  void StepFrame() { engine_.RunFrame(kStep); }
  void StepFrames(int count) {
    for (int i = 0; i < count && !engine_.quitRequested(); ++i)
      StepFrame();
  }
  // Whole frames covering `seconds` of game time at the fixed step (rounded to nearest).
  void StepSeconds(double seconds) { StepFrames(static_cast<int>(seconds / kStep + 0.5)); }

  Engine& engine() { return engine_; }

 private:
  Engine& engine_;
};

}  // namespace engine
