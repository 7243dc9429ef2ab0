// Every scene the game can go to by name is on the build list in build.json: the targets of the
// scene links in the scene and template files, and the names controllers pass to LoadScene in
// the game's sources. A scene missing from the list would load by name but leave the build
// indices (and the start-up's "next scene") wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "game/app/build_settings.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The "scene" field of every SceneLink component in the tree, with the file it came from.
void CollectSceneLinks(const nlohmann::json& node, const std::string& file,
                       std::set<std::pair<std::string, std::string>>& out) {
  if (node.is_object()) {
    const auto type = node.find("type");
    const auto scene = node.find("scene");
    if (type != node.end() && *type == "SceneLink" && scene != node.end() && scene->is_string())
      out.emplace(scene->get<std::string>(), file);
  }
  if (node.is_structured()) {
    for (const auto& child : node)
      CollectSceneLinks(child, file, out);
  }
}

TEST(SceneList, EverySceneReachedByNameIsOnTheBuildList) {
  const fs::path assets = BK_SOURCE_ASSETS;
  const auto settings = BuildSettings::Load(assets / "Settings/build.json");
  ASSERT_TRUE(settings);
  const std::vector<std::string>& list = settings->scenes;

  std::set<std::pair<std::string, std::string>> targets;  // scene, where it is named
  for (const fs::path& folder : {assets / "Scenes", assets / "Resources"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".json") continue;
      const nlohmann::json root = nlohmann::json::parse(ReadText(entry.path()), nullptr, false);
      CollectSceneLinks(root, entry.path().string(), targets);
    }
  }
  // LoadScene("Name") and LoadScene(std::string("Name")) in the game's code.
  static const std::regex call(R"re(LoadScene(?:Now)?\(\s*(?:std::string\()?"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(assets.parent_path() / "game")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = ReadText(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
         it != std::sregex_iterator(); ++it)
      targets.emplace((*it)[1].str(), entry.path().string());
  }

  for (const auto& [scene, where] : targets) {
    EXPECT_NE(std::find(list.begin(), list.end(), scene), list.end())
        << "'" << scene << "' (named in " << where << ") is not in Settings/build.json \"scenes\"";
  }
  // Every listed scene has its file.
  for (const std::string& scene : list)
    EXPECT_TRUE(fs::is_regular_file(assets / "Scenes" / (scene + ".json"))) << scene;
  // The shipped scene links are found at all, so the scan is not silently empty.
  EXPECT_FALSE(targets.empty());
}

}  // namespace
}  // namespace game
