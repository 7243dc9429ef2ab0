#include "engine/audio/mix_dsp.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GainRamp::Apply(float* samples, std::size_t count, float target) {
  for (std::size_t i = 0; i < count; ++i) {
    if (current_ < target) {
      current_ = current_ + step_ < target ? current_ + step_ : target;
    } else if (current_ > target) {
      current_ = current_ - step_ > target ? current_ - step_ : target;
    }
    samples[i] *= current_;
  }
}

PeakLimiter::PeakLimiter(float gain, float ceiling, float releaseSamples)
    : gain_(gain),
      ceiling_(ceiling),
      release_(std::exp(-1.0f / (releaseSamples < 1 ? 1 : releaseSamples))) {}

void PeakLimiter::Apply(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    float x = samples[i] * gain_;
    if (!std::isfinite(x)) x = 0;
    // The envelope jumps to each peak and decays after it; dividing by it when it is over the
    // ceiling brings every sample to the ceiling at most, with no look-ahead and no delay.
    const float level = std::fabs(x);
    const float decayed = envelope_ * release_;
    envelope_ = level > decayed ? level : decayed;
    if (envelope_ > ceiling_) {
      // Clamped as well: the division may round a hair above the ceiling.
      x = std::clamp(x * (ceiling_ / envelope_), -ceiling_, ceiling_);
      ++limited_;
    }
    samples[i] = x;
  }
}

}  // namespace engine
