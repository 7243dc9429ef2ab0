#include "engine/core/random.h"

#include <gtest/gtest.h>

namespace {

// A seeded run must repeat on every build, whatever standard library it has: these are the
// numbers seed 1 gave when the scripted runs were written (libstdc++'s), which libc++'s own
// distributions would not give.
TEST(Random, SeedOneGivesTheSameNumbersOnEveryBuild) {
  engine::Random random(1);
  for (const int expected : {4, 9, 7, 9})
    EXPECT_EQ(random.Range(0, 10), expected);
  EXPECT_EQ(random.Range(-5, 1000000), 109);
  EXPECT_EQ(random.Range(-5, 1000000), 128120);
  for (const float expected : {2.30233264f, 2.99904084f, 2.14675593f})
    EXPECT_FLOAT_EQ(random.Range(2.0f, 3.0f), expected);
}

TEST(Random, RangesStayInsideTheirBounds) {
  engine::Random random(7);
  for (int i = 0; i < 1000; ++i) {
    const int n = random.Range(-3, 4);
    EXPECT_GE(n, -3);
    EXPECT_LT(n, 4);
    const float f = random.Range(0.5f, 0.75f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 0.75f);
  }
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(1.0f, 1.0f), 1.0f);
}

}  // namespace
