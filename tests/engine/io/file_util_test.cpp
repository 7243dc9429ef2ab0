/*
 * Checks whole-file reads, durable creation of new files and the flattening of parser messages for
 * the log. The file tests work in a temporary folder and look at the errno value handed back
 * beside the result.
 */
#include "engine/io/file_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/engine/io/io_test_support.h"

namespace engine::io_detail {
namespace {

TEST(FileUtil, ReadsWholeFilesAndSaysWhyNot) {
  test::TempFolder dir;
  int error = 0;
  EXPECT_FALSE(ReadWholeFile(dir / "missing.json", error));
  EXPECT_EQ(error, ENOENT);
  // The length of 3 keeps the zero byte, so a reader that stopped at it would return only "a".
  test::WriteFile(dir / "a.txt", std::string("a\0b", 3));
  const auto bytes = ReadWholeFile(dir / "a.txt", error);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, std::string("a\0b", 3));
}

// A new file only, written in pieces and synced before it is closed; the steps are what a
// crash test stops at.
TEST(FileUtil, WritesANewFileDurablyAndNeverOverAnOldOne) {
  test::TempFolder dir;
  // Large enough that the writer must report more than one "write" step.
  const std::string big(100000, 'x');
  std::vector<std::string> steps;
  int error = 0;
  ASSERT_TRUE(WriteNewFileDurably(dir / "new.json", big, error,
                                  [&](std::string_view step) { steps.emplace_back(step); }));
  EXPECT_EQ(test::ReadFile(dir / "new.json"), big);
  // Guards the size() - 2 index below.
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps.front(), "open");
  EXPECT_GT(std::count(steps.begin(), steps.end(), "write"), 1);
  EXPECT_EQ(steps[steps.size() - 2], "fsync");
  EXPECT_EQ(steps.back(), "close");

  // The refusal must come before any byte is written, as the old content is compared again
  // afterwards.
  EXPECT_FALSE(WriteNewFileDurably(dir / "new.json", "other", error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(test::ReadFile(dir / "new.json"), big);
}

TEST(FileUtil, ParserMessagesFitOneLogLine) {
  struct Case {
    const char* what;
    const char* line;
  };
  // The bracketed prefix goes only if its bracket closes. Each line break character becomes one
  // space, so "\r\n" leaves two.
  const Case cases[] = {
      {"[json.exception.parse_error.101] parse error at line 1", "parse error at line 1"},
      {"two\nlines\r\nhere", "two lines  here"},
      {"[json.exception.no closing bracket", "[json.exception.no closing bracket"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OneLineMessage(c.what), c.line) << c.what;
  // A raw escape byte could drive a terminal and 0xff is never valid UTF-8, so neither may reach
  // the log as it is.
  const std::string escaped = OneLineMessage("bad \x1b[2J byte \xff");
  EXPECT_EQ(escaped.find('\x1b'), std::string::npos) << escaped;
  EXPECT_EQ(escaped.find('\xff'), std::string::npos) << escaped;
}

}  // namespace
}  // namespace engine::io_detail
