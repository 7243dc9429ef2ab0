#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace engine {
namespace {

// --seed makes scripted runs repeat: the same seed, the same numbers.
TEST(Random, TheSameSeedGivesTheSameNumbers) {
  Random a(7);
  Random b(7);
  std::vector<int> fromA;
  std::vector<int> fromB;
  for (int i = 0; i < 20; ++i) {
    fromA.push_back(a.Range(0, 1000));
    fromB.push_back(b.Range(0, 1000));
  }
  EXPECT_EQ(fromA, fromB);
  b.Seed(7);
  EXPECT_EQ(b.Range(0, 1000), fromA.front());
}

// ... and on every build, whatever its standard library: these are the numbers seed 1 gave when
// the scripted runs were written (libstdc++'s), which libc++'s own distributions would not give.
TEST(Random, SeedOneGivesTheSameNumbersOnEveryBuild) {
  Random random(1);
  for (const int expected : {4, 9, 7, 9})
    EXPECT_EQ(random.Range(0, 10), expected);
  EXPECT_EQ(random.Range(-5, 1000000), 109);
  EXPECT_EQ(random.Range(-5, 1000000), 128120);
  for (const float expected : {2.30233264f, 2.99904084f, 2.14675593f})
    EXPECT_FLOAT_EQ(random.Range(2.0f, 3.0f), expected);
}

// Integers leave out the maximum, floats take it in; an empty range gives its minimum.
TEST(Random, RangesKeepTheirEnds) {
  Random random(1);
  std::set<int> ints;
  float low = 1;
  float high = 0;
  for (int i = 0; i < 2000; ++i) {
    ints.insert(random.Range(2, 5));
    const float f = random.Range(-1.0f, 1.0f);
    low = std::min(low, f);
    high = std::max(high, f);
    const float v = random.Value();
    ASSERT_TRUE(v >= 0 && v <= 1) << v;
  }
  EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
  EXPECT_GE(low, -1.0f);
  EXPECT_LE(high, 1.0f);
  EXPECT_EQ(random.Range(4, 4), 4);
  EXPECT_EQ(random.Range(4, 1), 4);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(random.Range(2.5f, -3.0f), 2.5f);
}

}  // namespace
}  // namespace engine
