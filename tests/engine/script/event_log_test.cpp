/*
 * Records events against a clock the test advances by hand, then compares the entries held in
 * memory with the JSON lines read back from disk. The file is read while the log is still open, so
 * each entry must already have been written out. A log whose file cannot be opened still keeps its
 * entries.
 */
#include "engine/script/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  // The parser throws on a malformed line, so a broken entry fails the test instead of being
  // skipped.
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(EventLog, EntriesCarryTheFrameAndGameTimeInMemoryAndInTheFile) {
  test::TempFolder dir;
  Time time;
  EventLog log(time);
  ASSERT_TRUE(log.OpenFile((dir / "events.jsonl").string()));
  log.Record("scene", {{"name", "SceneTitle"}});
  time.Advance(0.25);
  // The byte C3 opens a two-byte UTF-8 character that never ends; the JSON library's default dump
  // throws on such text.
  log.Record("analytics", {{"name", "caf\xC3"}});  // cut short: still one valid line

  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[1].frame, 1u);
  EXPECT_DOUBLE_EQ(log.entries()[1].time, 0.25);
  // Written as it happens, so a run that ends abruptly keeps it.
  const auto lines = JsonLines(dir / "events.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["kind"], "scene");
  EXPECT_EQ(lines[0]["data"]["name"], "SceneTitle");
  EXPECT_EQ(lines[1]["frame"], 1);
  EXPECT_EQ(lines[1]["kind"], "analytics");
}

TEST(EventLog, AFileThatCannotBeOpenedLeavesTheLogInMemory) {
  Time time;
  EventLog log(time);
  const auto lines =
      test::StderrLinesOf([&] { EXPECT_FALSE(log.OpenFile("/nonexistent-folder/events.jsonl")); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("events: cannot write", 0), 0u) << lines[0];
  log.Record("quit");
  EXPECT_EQ(log.entries().size(), 1u);
}

}  // namespace
}  // namespace engine
