// The sample arithmetic of the final mix, kept apart from the mixer so it can be tested on
// plain buffers: a gain that glides instead of stepping (a click-free mute), and a peak limiter
// that keeps the sum of everything playing under full scale.
//
// Both run on the audio thread, on mono or interleaved float samples; neither allocates.
#pragma once

#include <cstddef>

namespace engine {

// A gain that moves towards its target by a fixed amount per sample, so a change of volume is a
// short fade rather than a step.
class GainRamp {
 public:
  // `samplesToFull`: how many samples a glide from 0 to 1 takes (at least 1).
  explicit GainRamp(float samplesToFull = 1) { SetSpeed(samplesToFull); }
  void SetSpeed(float samplesToFull) { step_ = 1.0f / (samplesToFull < 1 ? 1 : samplesToFull); }

  // Jumps to `gain` (a voice starting at its volume).
  void Snap(float gain) { current_ = gain; }
  // Scales `count` samples, gliding from the current gain towards `target`.
  void Apply(float* samples, std::size_t count, float target);

  float current() const { return current_; }

 private:
  float current_ = 1;
  float step_ = 1;
};

// Scales the mix by a fixed gain (headroom), then lowers it at once where a peak would pass
// `ceiling` and lets it recover smoothly: no sample ever leaves [-ceiling, ceiling].
class PeakLimiter {
 public:
  // `releaseSamples`: how many samples the gain takes to come most of the way back (about two
  // thirds) after a peak.
  PeakLimiter(float gain, float ceiling, float releaseSamples);

  void Apply(float* samples, std::size_t count);
  // Samples whose level the limiter lowered so far (a measure of how hard it works).
  std::size_t limited() const { return limited_; }

 private:
  float gain_;
  float ceiling_;
  float release_;  // the envelope's decay per sample
  float envelope_ = 0;
  std::size_t limited_ = 0;
};

}  // namespace engine
