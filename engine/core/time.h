// Frame time. The host advances it once a frame with the real time that passed; everything
// else reads it. Tests drive it with an explicit step and never sleep.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

struct Time {
  // A long stall (a debugger, a dragged window) must not make the game leap.
  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
  // Sixtieths of a second summed in doubles land a hair short of round figures (30 steps make
  // 0.49999999...): waits count as over within this much, so a real-time wait ends on the same
  // frame as a game-time wait of the same length.
  static constexpr double kWaitTolerance = 1e-6;

  float deltaTime = 0;          // scaled game seconds of this frame, clamped
  float unscaledDeltaTime = 0;  // real seconds of this frame, clamped
  double time = 0;              // scaled game seconds since start
  double realTime = 0;          // real seconds since start (not scaled, not clamped)
  float timeScale = 1;          // 0 pauses game time; real time goes on
  std::uint64_t frameCount = 0;
  int targetFrameRate = 60;  // the host's pacing target; <= 0 means as fast as vSync allows
  int vSyncCount = 0;        // 0 off, 1 every refresh

  // Starts a new frame that took `realSeconds` of wall-clock time.
  void Advance(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    realTime += realSeconds;
    unscaledDeltaTime = std::min(static_cast<float>(realSeconds), kMaxDeltaTime);
    deltaTime = unscaledDeltaTime * std::max(timeScale, 0.0f);
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace engine
