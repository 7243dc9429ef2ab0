// The run's random numbers: one seeded generator (--seed) so that scripted runs repeat.
#pragma once

#include <cstdint>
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
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(gen_);
  }
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
