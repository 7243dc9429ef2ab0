// The run's random numbers: one seeded generator (--seed) so that scripted runs repeat.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace engine {

// The standard distributions are each library's own: the same seed gives libstdc++ and libc++
// (the browser build's) different numbers. These are mapped here, with the arithmetic of the
// desktop's library, so a seeded run repeats on every build.
class Random {
 public:
  explicit Random(std::uint32_t seed = std::random_device{}()) : gen_(seed) {}

  void Seed(std::uint32_t seed) { gen_.seed(seed); }
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
  }
  // A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // A draw in [0, 1) leaves out the upper end; the next float up puts the maximum back in.
    const float above = std::nextafter(maxInclusive, std::numeric_limits<float>::infinity());
    return UnitFloat() * (above - minInclusive) + minInclusive;
  }
  float Value() { return Range(0.0f, 1.0f); }

 private:
  // Uniform in [0, span) for span >= 1: a 32-bit draw scaled by multiplication, redrawn in
  // the rare case that would favour some results (Lemire's method).
  std::uint32_t Below(std::uint32_t span) {
    std::uint64_t product = static_cast<std::uint64_t>(gen_()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
      const std::uint32_t threshold = (0u - span) % span;
      while (low < threshold) {
        product = static_cast<std::uint64_t>(gen_()) * span;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<std::uint32_t>(product >> 32);
  }
  // Uniform in [0, 1) from one 32-bit draw, rounded to float first.
  float UnitFloat() {
    const float value = static_cast<float>(gen_()) / 4294967296.0f;
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
  }

  std::mt19937 gen_;
};

}  // namespace engine
