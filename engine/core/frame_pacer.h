// Sleep-based pacing for a windowed loop: waits out the rest of a frame instead of spinning.
#pragma once

#include <chrono>
#include <thread>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Sleeps until 1/targetFrameRate after the previous call's wake-up; returns the real seconds
  // since the previous call. A target <= 0 does not sleep. The first call returns 0 at once:
  // the clock starts with the first frame, so nothing waits before it is drawn.
  double Wait(int targetFrameRate) {
    const auto now = Clock::now();
    if (!started_) {
      started_ = true;
      last_ = now;
      return 0.0;
    }
    if (targetFrameRate > 0) {
      const auto period = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / targetFrameRate));
      const auto due = last_ + period;
      if (due > now) std::this_thread::sleep_until(due);
    }
    const auto wake = Clock::now();
    const double dt = std::chrono::duration<double>(wake - last_).count();
    last_ = wake;
    return dt;
  }

 private:
  Clock::time_point last_{};
  bool started_ = false;
};

}  // namespace engine
