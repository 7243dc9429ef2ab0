// The run's random numbers: one seeded generator (--seed) so that scripted runs repeat.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint32_t seed = std::random_device{}()) : gen_(seed) {}

  void Seed(std::uint32_t seed) { gen_.seed(seed); }
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  // A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // The distribution leaves out its upper end; the next float up puts the maximum back in.
    const float above = std::nextafter(maxInclusive, std::numeric_limits<float>::infinity());
    return std::uniform_real_distribution<float>(minInclusive, above)(gen_);
  }
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
