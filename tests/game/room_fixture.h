// The shipped game room, loaded through Resources with the interface, animation and a silent
// sound backend, over an asset folder that mirrors the real one and adds stand-in popups
// ("PopupExit", "PopupEnding") so that opening them shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/sound_player.h"
#include "engine/core/input.h"
#include "engine/io/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/pet/pet.h"
#include "game/scenes/scene_game.h"
#include "game/ui/sound_manager.h"
#include "scene_fixture.h"

namespace game::testing {

class RoomTest : public SceneTest {
 protected:
  RoomTest() {
    BuildAssetRoot();
    InstallServices(assetRoot);
    engine.SetBuildList({"SceneGame"});
  }
  ~RoomTest() override { std::filesystem::remove_all(assetRoot); }

  // Loads the room with analytics ready and runs its first frame.
  void Start() {
    InitAnalytics();
    events.clear();
    ASSERT_TRUE(engine.LoadSceneNow("SceneGame"));
    scene = engine.FindRoot("SceneGame")->GetComponent<SceneGame>();
    ASSERT_NE(scene, nullptr);
    Step();
  }

  void PressKey(const std::string& key) {
    input->Key(key);
    Step();
  }

  engine::GameObject* Find(const std::string& path) const {
    return engine.Find("SceneGame/" + path);
  }
  bool Shown(const std::string& path) const {
    engine::GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  bool PopupShown(const std::string& name) const {
    engine::GameObject* o = engine.Find("[PopupManager]/" + name);
    return o && o->activeInHierarchy();
  }
  engine::Button& ButtonAt(const std::string& name) const {
    return *Find("ui_buttons/" + name)->GetComponent<engine::Button>();
  }
  void Click(const std::string& name) { ButtonAt(name).OnClick.Raise(); }
  Pet& ThePet() const { return *Find("scrollview/area/pet")->GetComponent<Pet>(); }

  std::filesystem::path assetRoot;
  SceneGame* scene = nullptr;

 private:
  // Links every shipped asset folder, except that the popups folder is our own.
  void BuildAssetRoot() {
    namespace fs = std::filesystem;
    const fs::path real = BK_SOURCE_ASSETS;
    assetRoot = dataDir.string() + "-assets";
    fs::remove_all(assetRoot);
    fs::create_directories(assetRoot / "Resources" / "Prefabs" / "Popups");
    for (const auto& entry : fs::directory_iterator(real)) {
      if (entry.path().filename() != "Resources")
        fs::create_directory_symlink(entry.path(), assetRoot / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(real / "Resources")) {
      if (entry.path().filename() != "Prefabs")
        fs::create_directory_symlink(entry.path(),
                                     assetRoot / "Resources" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(real / "Resources" / "Prefabs")) {
      if (entry.path().filename() != "Popups")
        fs::create_directory_symlink(entry.path(),
                                     assetRoot / "Resources" / "Prefabs" / entry.path().filename());
    }
    for (const char* name : {"PopupExit", "PopupEnding"}) {
      std::ofstream(assetRoot / "Resources" / "Prefabs" / "Popups" / (std::string(name) + ".json"))
          << R"({"name": ")" << name << R"("})";
    }
  }
};

}  // namespace game::testing
