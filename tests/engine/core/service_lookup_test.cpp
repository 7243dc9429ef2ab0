/*
 * Looks services up by type through CurrentService, which takes no engine: an Engine alive in the
 * test is enough for it to be found. Standard error is captured around each lookup, so its
 * message, or silence, is checked with the pointer.
 */
#include "engine/core/service_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace engine {
namespace {

struct Provided {
  int value = 7;
};
struct NeverProvided {};

TEST(ServiceLookup, FindsWhatTheRunningEngineProvides) {
  Engine engine;
  engine.Provide(std::make_shared<Provided>());
  testing::internal::CaptureStderr();
  Provided* found = CurrentService<Provided>();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->value, 7);
}

// A missing service is named once and reads as nullptr every time: the caller carries on.
TEST(ServiceLookup, AMissingServiceIsNamedOnceAndReadsAsNothing) {
  Engine engine;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CurrentService<NeverProvided>(), nullptr);
  EXPECT_EQ(CurrentService<NeverProvided>(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "core: no service NeverProvided was provided\n");
}

// The engines in the tests above are locals, so when this runs after them the lookup must have let
// go of each destroyed engine.
TEST(ServiceLookup, NoRunningEngineReadsAsNothingWithoutALine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CurrentService<Provided>(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace engine
