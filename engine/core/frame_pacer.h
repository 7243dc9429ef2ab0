// Sleep-based pacing for a windowed loop: waits out the rest of a frame instead of spinning.
#pragma once

#include <chrono>
#include <thread>

namespace engine {

// Each deadline is the last one plus a frame period, so oversleeping one frame (the system
// wakes a sleeper a little late) is made up by the next and the rate holds exactly. After a
// long stall (a breakpoint, a loaded machine, a minimised window) the deadlines start again from
// the moment of waking rather than racing through the missed frames.
template <typename ClockT = std::chrono::steady_clock>
class BasicFramePacer {
 public:
  using Clock = ClockT;
  // `sleepUntil` is how the pacer waits (a test's clock just moves on).
  using SleepUntil = void (*)(typename Clock::time_point);
  // Behind by more than this many frame periods, the pacer starts afresh from now.
  static constexpr int kStallFrames = 4;

  explicit BasicFramePacer(SleepUntil sleepUntil = &DefaultSleep) : sleepUntil_(sleepUntil) {}

  // Sleeps until the next frame is due at targetFrameRate; returns the real seconds since the
  // previous call. A target <= 0 does not sleep. The first call returns 0 at once: the clock
  // starts with the first frame, so nothing waits before it is drawn.
  double Wait(int targetFrameRate) {
    const auto now = Clock::now();
    if (!started_) {
      started_ = true;
      last_ = now;
      due_ = now;
      return 0.0;
    }
    if (targetFrameRate > 0) {
      const auto period = std::chrono::round<typename Clock::duration>(
          std::chrono::duration<double>(1.0 / targetFrameRate));
      due_ += period;
      if (now - due_ > kStallFrames * period) due_ = now;
      if (due_ > now) sleepUntil_(due_);
    }
    const auto wake = Clock::now();
    if (targetFrameRate <= 0) due_ = wake;
    const double dt = std::chrono::duration<double>(wake - last_).count();
    last_ = wake;
    return dt;
  }

 private:
  static void DefaultSleep(typename Clock::time_point until) {
    std::this_thread::sleep_until(until);
  }

  SleepUntil sleepUntil_;
  typename Clock::time_point last_{};
  typename Clock::time_point due_{};
  bool started_ = false;
};

using FramePacer = BasicFramePacer<>;

}  // namespace engine
