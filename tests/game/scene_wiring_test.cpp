// Every scene file and every template the game ships, loaded through the game's own wiring with
// all of its objects switched on: no controller may report a missing piece, and in Spanish and
// Korean no label may show a word that is not the player's. The files are found by listing the
// folders, so new scenes and templates are covered as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/io/device_locale.h"
#include "engine/ui/label.h"
#include "game/ui/csv_parser.h"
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

// What the player can meet: the scenes of the build list and the templates outside the
// development folder.
std::vector<ShippedFile> PlayerFiles() {
  std::vector<ShippedFile> files;
  const std::vector<std::string>& build = BuildList();
  for (const ShippedFile& file : ShippedFiles()) {
    const bool shipped = file.kind == "scene"
                             ? std::find(build.begin(), build.end(), file.name) != build.end()
                             : !file.name.starts_with("Prefabs/Dev/");
    if (shipped) files.push_back(file);
  }
  return files;
}

// Every text of the table in the current language.
std::set<std::string> TableTexts() {
  std::ifstream in(fs::path(BK_SOURCE_ASSETS) / "Resources/Data/local.csv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> texts;
  if (const auto rows = CSVParser::Parser(text)) {
    for (std::size_t r = 1; r < rows->size(); ++r)
      texts.insert(LocalizingManager::GetStr((*rows)[r][0]));
  }
  return texts;
}

void CollectLabels(engine::GameObject& object, std::vector<const engine::Label*>& out) {
  if (!object.activeInHierarchy()) return;
  if (const auto* label = object.GetComponent<engine::Label>(); label && label->enabled())
    out.push_back(label);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    CollectLabels(*object.child(i), out);
}

class VisibleWordsTest : public SceneWiringTest {};

TEST_P(VisibleWordsTest, EveryLabelShowsTheTableInThePlayersLanguageOrIsMarkedAsAName) {
  const ShippedFile& file = GetParam();
  engine.SetBuildList({file.name});
  InitAnalytics();
  for (const char* language : {"es", "ko"}) {
    SCOPED_TRACE(language);
    LocalizingManager::Unload();
    auto locale = std::make_shared<engine::DeviceLocale>();
    locale->tags = {language};
    engine.Provide(locale);
    const std::set<std::string> table = TableTexts();
    ASSERT_GT(table.size(), 40u);

    engine::GameObject* root = nullptr;
    if (file.kind == "scene") {
      if (engine.LoadSceneNow(file.name)) root = engine.FindRoot(file.name);
    } else {
      root = resources->Instantiate(file.name, nullptr);
    }
    ASSERT_NE(root, nullptr);
    ActivateAll(*root);
    Frames(2);
    std::vector<const engine::Label*> labels;
    CollectLabels(*root, labels);
    for (const engine::Label* label : labels) {
      if (label->text().empty() || !label->translate) continue;
      EXPECT_TRUE(table.contains(label->text()))
          << label->gameObject().name() << " shows \"" << label->text()
          << "\": give it a string-table key, or mark it \"translate\": false if it is a name";
    }
    if (file.kind == "template") engine.Destroy(root);
    Frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, VisibleWordsTest, ::testing::ValuesIn(PlayerFiles()),
                         ReadableName);

}  // namespace
}  // namespace game
