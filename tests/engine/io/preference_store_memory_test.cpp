// A store without a folder (no home to save in) keeps its state in memory and writes nowhere,
// least of all into the current directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/io/preference_store.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

TEST(PreferenceStore, WithoutAFolderKeepsEverythingInMemory) {
  test::TempFolder cwd;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());

  PreferenceStore store{std::filesystem::path()};
  EXPECT_EQ(store.Load(), PreferenceStore::Source::kDefaults);
  int flushes = 0;
  store.OnFlushed.Add([&] { ++flushes; });
  store.SetInt("BGM", 0);
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(store.GetInt("BGM", 1), 0);
  EXPECT_EQ(flushes, 0);  // nothing was written durably

  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

}  // namespace
}  // namespace engine
