#include "engine/audio/mix_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace engine {
namespace {

std::vector<float> Tone(float amplitude, std::size_t count, float period = 50) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = amplitude * std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(i) / period);
  return out;
}

float Peak(const std::vector<float>& samples, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < samples.size(); ++i)
    peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

TEST(GainRamp, GlidesToItsTargetInTheGivenSamplesWithoutSteps) {
  GainRamp ramp(100);
  ramp.Snap(1);
  std::vector<float> ones(150, 1.0f);
  ramp.Apply(ones.data(), ones.size(), 0);
  for (std::size_t i = 1; i < ones.size(); ++i) {
    EXPECT_LE(ones[i], ones[i - 1]);
    EXPECT_LE(ones[i - 1] - ones[i], 0.01f + 1e-6f) << "a step at sample " << i;
  }
  EXPECT_NEAR(ones[98], 0.01f, 1e-4f);
  EXPECT_NEAR(ones[99], 0.0f, 1e-5f);
  EXPECT_EQ(ones.back(), 0.0f);
  // And back up, part of the way: the glide goes on in the next buffer.
  std::vector<float> more(50, 1.0f);
  ramp.Apply(more.data(), more.size(), 0.55f);
  EXPECT_NEAR(more.back(), 0.5f, 1e-4f);
}

struct LimitCase {
  const char* name;
  float amplitude;  // of the tone fed in, before the headroom gain
  float headroom;
  bool untouched;  // the output is exactly the input times the headroom
};

class PeakLimiterCases : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PeakLimiterCases, NeverPassesTheCeiling) {
  const LimitCase& c = GetParam();
  PeakLimiter limiter(c.headroom, 0.9f, 1000);
  std::vector<float> samples = Tone(c.amplitude, 4000);
  const std::vector<float> input = samples;
  limiter.Apply(samples.data(), samples.size());
  EXPECT_LE(Peak(samples), 0.9f);
  if (c.untouched) {
    for (std::size_t i = 0; i < samples.size(); ++i)
      ASSERT_FLOAT_EQ(samples[i], input[i] * c.headroom) << i;
    EXPECT_EQ(limiter.limited(), 0u);
  } else {
    EXPECT_GT(limiter.limited(), 0u);
    // Lowered, not flattened: the loud tone still comes out near the ceiling.
    EXPECT_GT(Peak(samples, 2000), 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeakLimiterCases,
    ::testing::Values(LimitCase{"QuietPassesAsItIs", 0.7f, 1, true},
                      LimitCase{"HeadroomAlone", 1.4f, 0.6f, true},
                      // Three loud voices in step, as a peep, a knock and the music can meet.
                      LimitCase{"ThreeVoicesAtOnce", 2.7f, 0.6f, false},
                      LimitCase{"FarOverFullScale", 40, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeakLimiter, RecoversAfterAPeakAndDropsWhatIsNotANumber) {
  PeakLimiter limiter(1, 0.9f, 100);
  std::vector<float> samples(2000, 0.5f);
  samples[10] = 9;
  samples[20] = std::numeric_limits<float>::quiet_NaN();
  limiter.Apply(samples.data(), samples.size());
  EXPECT_LE(Peak(samples), 0.9f);
  EXPECT_LT(samples[11], 0.1f);  // pulled down right after the peak
  EXPECT_EQ(samples[20], 0.0f);
  EXPECT_FLOAT_EQ(samples.back(), 0.5f);  // and back to unity long after
}

}  // namespace
}  // namespace engine
