/*
 * Runs Resources against a temporary asset folder to pin down what it caches, what it logs and
 * which paths it accepts. Tests write real files, load them through resources_ and check the
 * returned value, the captured error lines and the engine's root objects. Several delete or add a
 * file between two loads, so the second answer can only come from what Resources remembered.
 * Template, text and sound paths are relative to Resources/ and carry no extension, while scenes
 * are named after their file in Scenes/.
 */
#include "engine/io/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/engine/io/io_test_support.h"

namespace engine {
namespace {

using test::StderrLinesOf;
using test::TempFolder;
using test::WriteFile;

class ResourcesTest : public testing::Test {
 protected:
  ResourcesTest() : resources_(engine_, assets_.path()) {
    std::filesystem::create_directories(assets_ / "Resources/Data");
    std::filesystem::create_directories(assets_ / "Resources/Sounds");
    std::filesystem::create_directories(assets_ / "Resources/Prefabs");
    std::filesystem::create_directories(assets_ / "Scenes");
  }

  // Members are constructed in this order. resources_ takes both of the others in its constructor,
  // so it must stay last.
  TempFolder assets_;
  Engine engine_;
  Resources resources_;
};

TEST_F(ResourcesTest, TemplateIsReadOnceAndKept) {
  WriteFile(assets_ / "Resources/Prefabs/can.json",
            R"({"name": "can", "children": [{"name": "lid"}]})");
  ASSERT_NE(resources_.Instantiate("Prefabs/can", nullptr), nullptr);
  // With the file gone, another read would fail and log, so a silent second copy proves the
  // template came from memory.
  std::filesystem::remove(assets_ / "Resources/Prefabs/can.json");
  const auto lines = StderrLinesOf([&] {
    GameObject* second = resources_.Instantiate("Prefabs/can", nullptr);
    // A failed ASSERT leaves only the lambda, which is enough to protect the dereference below it.
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Find("lid"), nullptr);
  });
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(engine_.roots().size(), 2u);  // two separate copies of one cached document
  // Compares pointers, not contents: repeated calls must return the very same document.
  EXPECT_EQ(resources_.Template("Prefabs/can"), resources_.Template("Prefabs/can"));
}

TEST_F(ResourcesTest, SceneIsReadOnceAndKept) {
  WriteFile(assets_ / "Scenes/SceneGame.json", R"({"name": "SceneGame"})");
  engine_.SetBuildList({"SceneGame"});
  engine_.SetSceneBuilder(
      [&](Engine& e, const std::string& name) { return resources_.LoadScene(e, name); });
  ASSERT_TRUE(engine_.LoadSceneNow("SceneGame"));
  std::filesystem::remove(assets_ / "Scenes/SceneGame.json");
  ASSERT_TRUE(engine_.LoadSceneNow("SceneGame"));
  ASSERT_EQ(engine_.roots().size(), 1u);  // the first copy went with the first load
  EXPECT_EQ(engine_.roots()[0]->name(), "SceneGame");
}

// A missing file is looked for once: adding it later changes nothing, and it is reported once.
TEST_F(ResourcesTest, MissingIsReportedOnceAndRemembered) {
  // The order of these three calls fixes the order of the lines checked by index below.
  const auto first = StderrLinesOf([&] {
    EXPECT_EQ(resources_.Template("Prefabs/late"), nullptr);
    EXPECT_EQ(resources_.Text("Data/late"), "");
    EXPECT_EQ(resources_.SoundPath("Sounds/late"), "");
  });
  ASSERT_EQ(first.size(), 3u) << testing::PrintToString(first);
  EXPECT_NE(first[0].find("Prefabs/late.json: cannot read"), std::string::npos) << first[0];
  EXPECT_TRUE(first[1].starts_with("resources: text 'Data/late'")) << first[1];
  EXPECT_TRUE(first[2].starts_with("resources: sound 'Sounds/late'")) << first[2];

  // The files now exist, so a second look at the disk would succeed. Null, empty text and silence
  // show that misses are cached too.
  WriteFile(assets_ / "Resources/Prefabs/late.json", R"({"name": "late"})");
  WriteFile(assets_ / "Resources/Data/late.txt", "hello");
  WriteFile(assets_ / "Resources/Sounds/late.ogg", "OggS");
  const auto again = StderrLinesOf([&] {
    EXPECT_EQ(resources_.Template("Prefabs/late"), nullptr);
    EXPECT_EQ(resources_.Text("Data/late"), "");
    EXPECT_EQ(resources_.SoundPath("Sounds/late"), "");
  });
  EXPECT_TRUE(again.empty()) << testing::PrintToString(again);
}

TEST_F(ResourcesTest, BrokenTemplateFailsEveryTimeButLogsOnce) {
  // The JSON is well formed, but "colour" is not a known object key, so the template is rejected
  // as a whole.
  WriteFile(assets_ / "Resources/Prefabs/bad.json", R"({"name": "bad", "colour": 1})");
  const auto lines = StderrLinesOf([&] {
    EXPECT_EQ(resources_.Instantiate("Prefabs/bad", nullptr), nullptr);
    EXPECT_EQ(resources_.Instantiate("Prefabs/bad", nullptr), nullptr);
  });
  EXPECT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_TRUE(engine_.roots().empty());
}

TEST_F(ResourcesTest, TextAndSoundPreferTheFirstExtension) {
  const struct {
    const char* name;
    std::vector<const char*> files;
    const char* text;
    const char* sound;
  } cases[] = {
      {"both", {"both.csv", "both.txt", "both.ogg", "both.wav"}, "both.csv", "both.ogg"},
      {"second", {"second.txt", "second.wav"}, "second.txt", "second.wav"},
  };
  for (const auto& c : cases) {
    for (const char* file : c.files)
      WriteFile(assets_ / "Resources/Data" / file, file);  // each holds its own name
    // Text returns the contents and SoundPath the full path, so both reveal the file chosen: .csv
    // goes before .txt and .ogg before .wav. "second" has no .csv or .ogg, so it falls through to
    // second.txt and second.wav.
    EXPECT_EQ(resources_.Text(std::string("Data/") + c.name), c.text);
    EXPECT_EQ(resources_.SoundPath(std::string("Data/") + c.name),
              (assets_ / "Resources/Data" / c.sound).string());
  }
}

TEST_F(ResourcesTest, PathsCannotLeaveTheAssetFolder) {
  // A file right outside Resources/ that a careless join would reach.
  WriteFile(assets_ / "secret.json", R"({"name": "secret"})");
  WriteFile(assets_ / "secret.txt", "secret");
  // In turn: a step upwards, an absolute path, an empty segment, a dot segment, an empty path and
  // a backslash.
  for (const char* path : {"../secret", "/etc/hostname", "Prefabs//can", "./x", "", "a\\b"}) {
    const auto lines = StderrLinesOf([&] {
      EXPECT_EQ(resources_.Template(path), nullptr) << path;
      EXPECT_EQ(resources_.Text(path), "") << path;
      EXPECT_EQ(resources_.Instantiate(path, nullptr), nullptr) << path;
    });
    // One line per call. Unlike a missing or broken file, a refused path is reported again each
    // time, even when Template and Instantiate get the same one.
    EXPECT_EQ(lines.size(), 3u) << path;
  }
  // Scene names obey the same rule: joined to Scenes/, this one would also reach secret.json.
  EXPECT_FALSE(resources_.LoadScene(engine_, "../secret"));
  EXPECT_TRUE(engine_.roots().empty());
}

}  // namespace
}  // namespace engine
