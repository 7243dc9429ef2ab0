// The local analytics file stays bounded across events and across launches.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::istringstream in(test::ReadFile(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

class AnalyticsFileTest : public testing::Test {
 protected:
  std::unique_ptr<LocalAnalytics> Make(std::uintmax_t maxBytes) {
    LocalAnalytics::Options options;
    options.maxFileBytes = maxBytes;
    return std::make_unique<LocalAnalytics>(file_, time_, nullptr, options);
  }

  std::filesystem::path PreviousPath() const { return folder_ / "analytics.jsonl.1"; }

  test::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "analytics.jsonl";
  Time time_;
};

TEST_F(AnalyticsFileTest, RotatesAtTheLimitKeepingOnePreviousFile) {
  auto analytics = Make(400);
  for (int i = 0; i < 100; ++i)
    analytics->LogEvent("event-" + std::to_string(i));

  EXPECT_LE(std::filesystem::file_size(file_), 400u);
  EXPECT_LE(std::filesystem::file_size(analytics->PreviousFile()), 400u);
  EXPECT_EQ(test::NamesStartingWith(folder_.path(), "analytics").size(), 2u);
  // Nothing is lost at the seam: the previous file ends just before the current one starts.
  const auto current = Lines(file_);
  const auto previous = Lines(analytics->PreviousFile());
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(previous.empty());
  EXPECT_NE(current.back().find("\"event-99\""), std::string::npos);
  const int firstCurrent = 100 - static_cast<int>(current.size());
  EXPECT_NE(previous.back().find("\"event-" + std::to_string(firstCurrent - 1) + "\""),
            std::string::npos);
}

TEST_F(AnalyticsFileTest, AFullFileFromAnEarlierRunIsRotatedOnTheFirstEvent) {
  test::WriteFile(file_, std::string(500, 'x') + "\n");
  Make(400)->LogEvent("start");

  EXPECT_EQ(Lines(file_).size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(folder_ / "analytics.jsonl.1"), 501u);
}

TEST_F(AnalyticsFileTest, ASmallFileFromAnEarlierRunIsAppendedTo) {
  test::WriteFile(file_, "{}\n");
  Make(400)->LogEvent("start");

  EXPECT_EQ(Lines(file_).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "analytics.jsonl.1"));
}

// The shipped limit, not a test's: a file from an earlier run just under a mebibyte takes one
// more event, and one at the limit is rotated first.
TEST_F(AnalyticsFileTest, TheDefaultLimitIsAMebibyte) {
  struct Case {
    std::uintmax_t earlier;
    bool rotated;
  };
  for (const Case c : {Case{(1u << 20) - 200, false}, Case{1u << 20, true}}) {
    SCOPED_TRACE(c.earlier);
    std::filesystem::remove(PreviousPath());
    test::WriteFile(file_, std::string(c.earlier - 1, 'x') + "\n");
    LocalAnalytics(file_, time_, nullptr, LocalAnalytics::Options{}).LogEvent("start");
    EXPECT_EQ(std::filesystem::exists(PreviousPath()), c.rotated);
    EXPECT_EQ(Lines(file_).size(), c.rotated ? 1u : 2u);
  }
}

}  // namespace
}  // namespace engine
