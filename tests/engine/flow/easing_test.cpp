/*
 * Checks the easing curves from a table whose rows hold a curve, its name and its values at three
 * inner points. Each row runs through two parameterized tests, one for the curve's values and one
 * for turning its name into the enum and back; a plain test covers spellings the table lacks.
 */
#include "engine/flow/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  const char* name;
  float atQuarter;
  float atHalf;
  float atThreeQuarters;
};

// Reference values of the standard curves (Back overshoot 1.70158, InOutBack 1.70158 * 1.525).
constexpr EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.25f, 0.5f, 0.75f},
    {Ease::InQuad, "InQuad", 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, "OutQuad", 0.4375f, 0.75f, 0.9375f},
    {Ease::OutCubic, "OutCubic", 0.578125f, 0.875f, 0.984375f},
    {Ease::OutQuart, "OutQuart", 0.68359375f, 0.9375f, 0.99609375f},
    {Ease::OutExpo, "OutExpo", 0.8232233f, 0.96875f, 0.99447573f},
    {Ease::OutBack, "OutBack", 0.8174097f, 1.0876975f, 1.0641365f},
    {Ease::InOutBack, "InOutBack", -0.0996818f, 0.5f, 1.0996818f},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EaseCase
// to be used for failure output.
void PrintTo(const EaseCase& c, std::ostream* os) {
  *os << c.name;
}

class EasingTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingTest, CurveHitsItsEndsExactlyAndItsReferencePoints) {
  const EaseCase& c = GetParam();
  EXPECT_EQ(Evaluate(c.ease, 0), 0.0f);
  EXPECT_EQ(Evaluate(c.ease, 1), 1.0f);
  // The ends must match exactly, the inner points only within 1e-5, since some table values are
  // rounded decimals. OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
  EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.atQuarter, 1e-5);
  EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-5);
  EXPECT_NEAR(Evaluate(c.ease, 0.75f), c.atThreeQuarters, 1e-5);
  // Out of range and NaN are clamped rather than extrapolated.
  EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
  EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
  EXPECT_EQ(Evaluate(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_P(EasingTest, NameReadsBackToTheSameCurve) {
  const EaseCase& c = GetParam();
  EXPECT_EQ(EaseFromName(c.name), c.ease);
  EXPECT_EQ(EaseName(c.ease), c.name);
}

// Row names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Easing, EasingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Easing, NamesIgnoreCaseAndUnknownNamesAreRejected) {
  EXPECT_EQ(EaseFromName("outback"), Ease::OutBack);
  EXPECT_EQ(EaseFromName("INOUTBACK"), Ease::InOutBack);
  EXPECT_EQ(EaseFromName(""), std::nullopt);
  EXPECT_EQ(EaseFromName("OutBounce"), std::nullopt);
  // The trailing space is enough to reject a known name: input is not trimmed.
  EXPECT_EQ(EaseFromName("OutQuad "), std::nullopt);
}

}  // namespace
}  // namespace engine
