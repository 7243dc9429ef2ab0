#include "engine/backend/running_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

std::filesystem::path Folder(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("bk-beacon-" + std::to_string(getpid()) + "-" + name);
}

TEST(RunningCopyBeacon, AKnockReachesOnlyTheCopyOnThatFolder) {
  RunningCopyBeacon running;
  ASSERT_TRUE(running.Listen(Folder("saves")));
  EXPECT_FALSE(running.Knocked());
  EXPECT_FALSE(RunningCopyBeacon::Knock(Folder("other")));  // nobody listens there

  EXPECT_TRUE(RunningCopyBeacon::Knock(Folder("saves")));
  EXPECT_TRUE(RunningCopyBeacon::Knock(Folder("saves/.")));  // the same folder, spelt otherwise
  EXPECT_TRUE(running.Knocked());
  EXPECT_FALSE(running.Knocked());  // both knocks were taken at once

  // A second listener on the same folder cannot have the name.
  RunningCopyBeacon second;
  EXPECT_FALSE(second.Listen(Folder("saves")));
}

}  // namespace
}  // namespace engine
