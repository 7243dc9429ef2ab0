// The shipped title, naming scene and dialogs, loaded through Resources with the interface,
// animation and a silent sound backend, analytics ready, links and shares recorded instead of
// handed to the system, and the device set to English.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/sound_player.h"
#include "engine/io/device_locale.h"
#include "engine/io/resources.h"
#include "engine/net/link_opener.h"
#include "engine/sdk/share_sheet.h"
#include "engine/ui/button.h"
#include "game/app/build_settings.h"
#include "game/scenes/scene_title.h"
#include "game/ui/sound_manager.h"
#include "scene_fixture.h"

namespace game::testing {

class FrontTest : public SceneTest {
 protected:
  // `withoutPopups`: popup templates left out of the asset folder.
  explicit FrontTest(std::set<std::string> withoutPopups = {}) {
    namespace fs = std::filesystem;
    fs::path root = BK_SOURCE_ASSETS;
    if (!withoutPopups.empty()) root = MirrorAssets(withoutPopups);
    InstallServices(root);
    auto locale = std::make_shared<engine::DeviceLocale>();
    locale->tags = {"en_US.UTF-8"};
    engine.Provide(locale);
    engine.Provide(std::make_shared<engine::LinkOpener>(
        false, [this](const std::string& url) { links.push_back(url); }));
    engine.Provide(std::make_shared<engine::ShareSheet>(
        engine, nullptr, [this](const std::string& url) { shares.push_back(url); }));
    const auto settings = BuildSettings::Load(root / "Settings" / "build.json");
    if (settings) BuildSettings::SetCurrent(*settings);
    SceneTitle::isFirst = true;
  }
  ~FrontTest() override {
    if (!mirror.empty()) std::filesystem::remove_all(mirror);
  }

  // Loads `scene` with analytics ready and runs its first frame.
  void Start(const std::string& scene) {
    InitAnalytics();
    events.clear();
    ASSERT_TRUE(engine.LoadSceneNow(scene));
    Step();
  }
  void Back() {
    input->Key("escape");
    Step();
  }

  engine::GameObject* Find(const std::string& path) const { return engine.Find(path); }
  bool Shown(const std::string& path) const {
    engine::GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  engine::Button* ButtonAt(const std::string& path) const {
    engine::GameObject* o = Find(path);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  // Clicks the button at `path` as a tap would, if it takes clicks.
  void Click(const std::string& path) {
    engine::Button* b = ButtonAt(path);
    ASSERT_NE(b, nullptr) << path;
    if (b->IsInteractable()) b->OnClick.Raise();
  }
  // The "scene" parameter of the first `eventName`, or "?" when there is none.
  std::string SceneOf(const std::string& eventName) const {
    for (const auto& e : events) {
      if (e.name == eventName) return e.params.value("scene", "");
    }
    return "?";
  }

  std::vector<std::string> links;
  std::vector<std::string> shares;

 private:
  // A copy of the asset folder made of links, with the popup templates named left out.
  std::filesystem::path MirrorAssets(const std::set<std::string>& leaveOut) {
    namespace fs = std::filesystem;
    const fs::path real = BK_SOURCE_ASSETS;
    mirror = dataDir.string() + "-assets";
    fs::remove_all(mirror);
    const fs::path popups = "Resources/Prefabs/Popups";
    fs::create_directories(mirror / popups);
    for (const fs::path& dir : {fs::path(), fs::path("Resources"), fs::path("Resources/Prefabs")}) {
      for (const auto& entry : fs::directory_iterator(real / dir)) {
        const fs::path rel = dir / entry.path().filename();
        if (rel == "Resources" || rel == "Resources/Prefabs" || rel == popups) continue;
        fs::create_symlink(entry.path(), mirror / rel);
      }
    }
    for (const auto& entry : fs::directory_iterator(real / popups)) {
      if (!leaveOut.contains(entry.path().stem().string()))
        fs::create_symlink(entry.path(), mirror / popups / entry.path().filename());
    }
    return mirror;
  }

  std::filesystem::path mirror;
};

}  // namespace game::testing
