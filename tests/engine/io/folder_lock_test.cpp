#include "engine/io/folder_lock.h"

#include <gtest/gtest.h>

#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

TEST(FolderLock, SecondHolderIsRefusedWithOneLineUntilTheFirstLetsGo) {
  test::TempFolder dir;
  const auto folder = dir / "data";  // made by Take
  std::optional<FolderLock> first(std::in_place);
  ASSERT_TRUE(first->Take(folder));
  EXPECT_TRUE(first->held());
  // flock keeps separate opens apart even within one process, as it does two processes.
  FolderLock second;
  const auto lines = test::StderrLinesOf([&] { EXPECT_FALSE(second.Take(folder)); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("in use by another copy"), std::string::npos) << lines[0];
  EXPECT_FALSE(second.held());
  // Taking the lock writes nothing into the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  FolderLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(second.Take(folder)) << "a moved lock is still held";
  moved = FolderLock();
  EXPECT_TRUE(second.Take(folder));
}

}  // namespace
}  // namespace engine
