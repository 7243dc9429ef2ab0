/*
 * Tests the build settings loader, first against the shipped file and then against broken ones.
 * The broken files are either literal text or the shipped file with one piece replaced, written to
 * a temporary folder. Each must be refused with a single line on stderr that contains the expected
 * words.
 */
#include "game/app/build_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace game {
namespace {

TEST(BuildSettings, ShippedFileHasEverySetting) {
  const auto settings =
      BuildSettings::Load(std::filesystem::path(BK_SOURCE_ASSETS) / "Settings/build.json");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->scenes.front(), "SceneSplash");
  EXPECT_EQ(settings->scenes.at(1), "SceneTitle");
  EXPECT_EQ(settings->adReward, "unused");
  EXPECT_TRUE(settings->storeLink.ends_with("/store/apps/details"));
  EXPECT_TRUE(settings->helpDeskLink.ends_with("/support/tickets/new"));
  ASSERT_EQ(settings->bestVideos.size(), 42u);
  // Neighbours are compared, so the list must run from most to least viewed, with ties allowed.
  for (std::size_t i = 1; i < settings->bestVideos.size(); ++i)
    EXPECT_GE(settings->bestVideos[i - 1].views, settings->bestVideos[i].views);
  for (const BestVideo& video : settings->bestVideos)
    EXPECT_EQ(video.id.size(), 11u);
}

TEST(BuildSettings, BrokenFilesAreRefusedWithALineNamingFileAndProblem) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: the shipped file with `from` replaced by `to`
    const char* from;
    const char* to;
    const char* says;
  };
  const Case cases[] = {
      {"missing", "", nullptr, nullptr, "build.json"},
      {"not json", "{\"ads\": ", nullptr, nullptr, "build.json"},
      {"key absent", R"({"ads": {"banner": "b"}})", nullptr, nullptr, "ads/interstitial"},
      {"bad video", nullptr, "\"views\"", "\"seen\"", "\"video/list\" entry 0"},
      {"no scenes", nullptr, "\"scenes\"", "\"scene\"", "\"scenes\" must be a non-empty array"},
      {"scene twice", nullptr, "\"SceneCreate\"", "\"SceneTitle\"",
       "\"scenes\" lists 'SceneTitle' twice"},
      {"empty scene name", nullptr, "\"SceneCreate\"", "\"\"", "\"scenes\" entry 2"},
  };
  const auto folder = std::filesystem::temp_directory_path() / "bk-build-settings-test";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder keeps a build.json left by an earlier case or run from being
    // loaded instead.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "build.json";
    std::string text;
    if (c.text) {
      text = c.text;
    } else {
      std::ifstream in(std::filesystem::path(BK_SOURCE_ASSETS) / "Settings/build.json");
      text.assign(std::istreambuf_iterator<char>(in), {});
      // Only the first match is replaced. Changing "SceneCreate" to "SceneTitle", for example,
      // repeats a name the list already holds. The assertion catches a shipped file that no longer
      // contains the piece, which would otherwise leave nothing broken.
      const auto at = text.find(c.from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, std::string(c.from).size(), c.to);
    }
    // Empty text means no file is written at all, which is how the "missing" case arises.
    if (!text.empty()) std::ofstream(file) << text;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(BuildSettings::Load(file));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace game
