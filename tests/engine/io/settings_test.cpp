/*
 * Checks loading a JSON settings file and taking values out of it by slash-separated paths. A load
 * ends either in nullopt with a line on stderr or in a JSON value that the getters search. The
 * fixture loads the sample file afresh for each of its tests. Calls run inside StderrLinesOf where
 * the number of lines written is part of the result: a missing setting is quiet, a value of the
 * wrong kind costs one line.
 */
#include "engine/io/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/json_record.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::StderrLinesOf;

const fs::path kFixtures = fs::path(BK_FIXTURES) / "io";

TEST(Settings, BadFilesGiveNulloptAndOneLineNamingTheFile) {
  test::TempFolder dir;
  test::WriteFile(dir / "empty.json", "");
  test::WriteFile(dir / "array.json", "[1,2]");
  // The array is valid JSON and still refused, so parsing alone is not enough. The last entry is
  // the folder itself: a path that exists but is no file.
  const fs::path files[] = {dir / "missing.json", kFixtures / "settings_malformed.json",
                            dir / "empty.json", dir / "array.json", dir.path()};
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::optional<nlohmann::json> loaded;
    const auto lines = StderrLinesOf([&] { loaded = LoadSettings(file); });
    EXPECT_FALSE(loaded.has_value());
    // Fatal on purpose: the checks below index lines[0], which needs a line to be there.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("settings: ")) << lines[0];
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
  }
}

TEST(Settings, InvalidUtf8IsRepairedNotRefused) {
  test::TempFolder dir;
  // E9 would start a three-byte sequence, but a quote follows it. Only that byte becomes U+FFFD;
  // the quote still closes the string, so n after it can be read.
  test::WriteFile(dir / "s.json", "{\"name\":\"caf\xe9\",\"n\":1}");
  const std::optional<nlohmann::json> loaded = LoadSettings(dir / "s.json");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(GetSettingString(*loaded, "name", ""), "caf\xEF\xBF\xBD");
  EXPECT_EQ(GetSettingInt(*loaded, "n", 0), 1);
}

class SettingsGetters : public testing::Test {
 protected:
  void SetUp() override {
    std::optional<nlohmann::json> loaded = LoadSettings(kFixtures / "settings_sample.json");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an unloaded
    // settings_.
    ASSERT_TRUE(loaded.has_value());
    settings_ = std::move(*loaded);
  }
  nlohmann::json settings_;
};

TEST_F(SettingsGetters, ReadValuesByPathAndFallBackQuietlyWhenMissing) {
  std::vector<std::string> lines = StderrLinesOf([&] {
    // The fallbacks in this group differ from the expected values, so a getter that fell back
    // would show. An integer reads as a float too, giving 250.
    EXPECT_EQ(GetSettingInt(settings_, "ads/latency_ms", -1), 250);
    EXPECT_DOUBLE_EQ(GetSettingFloat(settings_, "ads/fill", -1), 0.75);
    EXPECT_DOUBLE_EQ(GetSettingFloat(settings_, "ads/latency_ms", -1), 250);
    EXPECT_TRUE(GetSettingBool(settings_, "ads/enabled", false));
    EXPECT_EQ(GetSettingString(settings_, "ads/banner/unit", ""), "banner-demo");
    EXPECT_EQ(GetSettingString(settings_, "store_link", ""), "https://store.example/bramblekin");

    // Quiet misses: an absent key, several absent steps, a path going on below a string, an empty
    // path and an empty last step.
    EXPECT_EQ(GetSettingInt(settings_, "ads/missing", 9), 9);
    EXPECT_EQ(GetSettingInt(settings_, "nothing/here/at/all", 9), 9);
    EXPECT_EQ(GetSettingString(settings_, "store_link/deeper", "fb"), "fb");
    EXPECT_EQ(GetSettingString(settings_, "", "fb"), "fb");
    EXPECT_EQ(GetSettingString(settings_, "ads/", "fb"), "fb");
    EXPECT_TRUE(GetSettingStrings(settings_, "missing").empty());
  });
  // The message is evaluated only on failure, when lines[0] exists.
  EXPECT_TRUE(lines.empty()) << lines[0];
}

TEST_F(SettingsGetters, WrongKindsFallBackWithOneLineEach) {
  struct Case {
    const char* path;
    // A plain function pointer is enough because the lambdas capture nothing.
    bool (*check)(const nlohmann::json&, const char*);
  };
  // Here ads/fill, 0.75, is refused as an int rather than cut to 0.
  const Case cases[] = {
      {"wrong/count", [](const auto& s, const char* p) { return GetSettingInt(s, p, 7) == 7; }},
      {"wrong/huge", [](const auto& s, const char* p) { return GetSettingInt(s, p, 7) == 7; }},
      {"ads/fill", [](const auto& s, const char* p) { return GetSettingInt(s, p, 7) == 7; }},
      {"wrong/ratio",
       [](const auto& s, const char* p) { return GetSettingFloat(s, p, 0.5) == 0.5; }},
      {"wrong/on", [](const auto& s, const char* p) { return GetSettingBool(s, p, true); }},
      {"wrong/name",
       [](const auto& s, const char* p) { return GetSettingString(s, p, "fb") == "fb"; }},
      {"wrong/list", [](const auto& s, const char* p) { return GetSettingStrings(s, p).empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bool fell_back = false;
    const auto lines = StderrLinesOf([&] { fell_back = c.check(settings_, c.path); });
    EXPECT_TRUE(fell_back);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.path), std::string::npos) << lines[0];
  }
}

TEST_F(SettingsGetters, StringListSkipsOtherElements) {
  std::vector<std::string> videos;
  EXPECT_EQ(StderrLinesOf([&] { videos = GetSettingStrings(settings_, "videos"); }).size(), 1u);
  EXPECT_EQ(videos, (std::vector<std::string>{"v1", "v2", "v4"}));
}

// The defaults differ from the values expected below, so a field left unread makes the comparison
// fail.
struct AdSettings {
  int latency_ms = 0;
  double fill = 1;
  bool enabled = false;
  bool operator==(const AdSettings&) const = default;
};
BK_RECORD(AdSettings, latency_ms, fill, enabled);

TEST_F(SettingsGetters, SubtreeReadsAsARecord) {
  const nlohmann::json* ads = FindSetting(settings_, "ads");
  ASSERT_NE(ads, nullptr);
  AdSettings read;
  ASSERT_TRUE(FromJsonValue(*ads, read, "ads"));
  EXPECT_EQ(read, (AdSettings{250, 0.75, true}));
}

}  // namespace
}  // namespace engine
