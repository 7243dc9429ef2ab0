// Every scene file and every template the game ships, loaded through the game's own wiring with
// all of its objects switched on: no controller may report a missing piece. The files are found
// by listing the folders, so new scenes and templates are covered as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "scene_fixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct ShippedFile {
  std::string kind;  // "scene" or "template"
  std::string name;  // scene name, or template path under Resources without extension
};

void PrintTo(const ShippedFile& file, std::ostream* out) {
  *out << file.kind << " " << file.name;
}

std::vector<ShippedFile> ShippedFiles() {
  std::vector<ShippedFile> files;
  const fs::path assets = BK_SOURCE_ASSETS;
  for (const auto& entry : fs::directory_iterator(assets / "Scenes")) {
    if (entry.path().extension() == ".json") files.push_back({"scene", entry.path().stem()});
  }
  const fs::path resources = assets / "Resources";
  for (const auto& entry : fs::recursive_directory_iterator(resources / "Prefabs")) {
    if (entry.path().extension() != ".json") continue;
    fs::path relative = fs::relative(entry.path(), resources);
    relative.replace_extension();
    files.push_back({"template", relative.generic_string()});
  }
  std::sort(files.begin(), files.end(),
            [](const ShippedFile& a, const ShippedFile& b) { return a.name < b.name; });
  return files;
}

std::string ReadableName(const ::testing::TestParamInfo<ShippedFile>& info) {
  std::string name = info.param.kind + "_" + info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

// Switches on the whole tree, so controllers on objects the data starts hidden (popups, the
// washing tool, variants) are created and look up their pieces too.
void ActivateAll(engine::GameObject& object) {
  object.SetActive(true);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    ActivateAll(*object.child(i));
}

class SceneWiringTest : public testing::SceneTest,
                        public ::testing::WithParamInterface<ShippedFile> {
 protected:
  SceneWiringTest() { InstallServices(); }
};

TEST_P(SceneWiringTest, LoadsWithEveryPieceItsControllersNeed) {
  const ShippedFile& file = GetParam();
  engine.SetBuildList({file.name});
  InitAnalytics();
  ::testing::internal::CaptureStderr();
  engine::GameObject* root = nullptr;
  if (file.kind == "scene") {
    if (engine.LoadSceneNow(file.name)) root = engine.FindRoot(file.name);
  } else {
    root = resources->Instantiate(file.name, nullptr);
  }
  if (root) ActivateAll(*root);
  Frames(2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(root, nullptr) << err;
  // PartLookup's line: "<Controller>: no '<path>' (<Type>) in <file>".
  static const std::regex missing(R"(^\S+: no '[^']*' \([^)]*\) in .*$)", std::regex::multiline);
  EXPECT_FALSE(std::regex_search(err, missing)) << err;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneWiringTest, ::testing::ValuesIn(ShippedFiles()),
                         ReadableName);

}  // namespace
}  // namespace game
