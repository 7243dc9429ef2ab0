// Seconds on a clock that only moves forward, for durations that must include the time the app
// spent in the background (a minimised window runs no frames, so the engine's time stands
// still) and that a change of the system's date and time must not shorten or stretch.
#pragma once

#include <chrono>

#include "engine/core/time.h"

namespace engine {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Any thread.
  virtual double Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

// Headless runs: the engine's real time, which the script advances in fixed steps, so scripted
// time away is counted exactly. Main thread.
class EngineRealClock : public MonotonicClock {
 public:
  explicit EngineRealClock(const Time& time) : time_(time) {}
  double Now() const override { return time_.realTime; }

 private:
  const Time& time_;
};

}  // namespace engine
