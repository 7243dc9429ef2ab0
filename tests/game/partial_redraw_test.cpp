// The game's end-to-end scripts played through the host, as `--headless --script` plays them,
// with every frame drawn twice: by a renderer that redraws only what changed, and by one that
// redraws everything. A damaged rectangle that misses a change leaves a stale pixel behind; the
// two frames then differ.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/backend/host.h"
#include "engine/backend/sdl/offscreen_target.h"
#include "engine/io/component_registry.h"
#include "engine/ui/ui_system.h"
#include "game/app/build_settings.h"
#include "game/app/game_data_manager.h"
#include "game/game_components.h"
#include "game/scenes/scene_title.h"
#include "game/services/firebase_manager.h"
#include "game/ui/persistent_event_system.h"
#include "game/ui/popup_manager.h"

namespace game::testing {
namespace {

// Draws the interface's list after the interface made it, into both targets, and keeps the
// first frame where they differ.
class TwoWayDraw : public engine::FrameSystem {
 public:
  explicit TwoWayDraw(engine::UiSystem& ui) : ui_(ui) {
    const std::string art = std::string(BK_SOURCE_ASSETS) + "/Art";
    damaged_ = engine::OffscreenTarget::Create(art);
    whole_ = engine::OffscreenTarget::Create(art);
    if (whole_) whole_->Renderer().SetRedraw(engine::SdlRenderer::Redraw::Whole);
  }
  bool Ready() const { return damaged_ && whole_; }

  void RunFrameStage(engine::Engine&) override {
    ++frames;
    damaged_->Draw(ui_.drawList());
    whole_->Draw(ui_.drawList());
    const auto& stats = damaged_->Renderer().LastStats();
    if (stats.skipped) ++skipped;
    if (!stats.whole && !stats.skipped) ++partial;
    if (firstDifference.empty()) {
      if (const auto at = damaged_->FirstDifference(*whole_)) {
        std::ostringstream out;
        out << "frame " << frames << ", pixel (" << at->first << ", " << at->second << ")";
        firstDifference = out.str();
        damaged_->SavePng(ShotPath("damaged"));
        whole_->SavePng(ShotPath("whole"));
      }
    }
  }

  static std::string ShotPath(const std::string& which) {
    return (std::filesystem::temp_directory_path() / ("bk-redraw-" + which + ".png")).string();
  }

  int frames = 0;
  int partial = 0;
  int skipped = 0;
  std::string firstDifference;

 private:
  engine::UiSystem& ui_;
  std::unique_ptr<engine::OffscreenTarget> damaged_;
  std::unique_ptr<engine::OffscreenTarget> whole_;
};

struct Playthrough {
  const char* script;  // under tests/e2e
  const char* scene;   // where its "# args: --scene" starts it; empty for the start-up
};

class PartialRedraw : public ::testing::TestWithParam<Playthrough> {
 protected:
  ~PartialRedraw() override {
    SceneTitle::isFirst = true;  // as the next run starts
    FirebaseManager::DestroyInstance();
    GameDataManager::DestroyInstance();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  std::filesystem::path dataDir_ =
      std::filesystem::temp_directory_path() / ("bk-redraw-" + std::to_string(::getpid()));
};

TEST_P(PartialRedraw, EveryFrameEqualsAWholeRedraw) {
  const Playthrough& p = GetParam();
  std::filesystem::remove_all(dataDir_);
  engine::HostOptions options;
  options.headless = true;
  options.scriptPath = std::string(BK_SOURCE_ASSETS) + "/../tests/e2e/" + p.script;
  options.seed = 1;
  options.dataDir = dataDir_;
  options.assetRoot = BK_SOURCE_ASSETS;
  options.screenshotDir = (dataDir_ / "shots").string();
  engine::Host host(options);
  ASSERT_TRUE(host.Init());
  const auto settings = BuildSettings::Load(host.assetRoot() / "Settings" / "build.json");
  ASSERT_TRUE(settings);
  BuildSettings::SetCurrent(*settings);
  engine::Engine& engine = host.engine();
  host.SetPopupProbe(&PopupManager::TopmostPopupName);
  RegisterGameComponents(*engine.Service<engine::ComponentRegistry>());
  const std::string first = *p.scene ? p.scene : BuildList().front();
  engine.SetBuildList(BuildListWith(first));
  PersistentEventSystem::Initialize();
  ASSERT_TRUE(engine.LoadSceneNow(first));

  TwoWayDraw draw(*engine.Service<engine::UiSystem>());
  ASSERT_TRUE(draw.Ready());
  engine.AddSystem(engine::FrameStage::Draw, &draw);
  EXPECT_EQ(host.Run(), 0) << "the script itself failed";
  engine.RemoveSystem(engine::FrameStage::Draw, &draw);

  EXPECT_EQ(draw.firstDifference, "")
      << "see " << TwoWayDraw::ShotPath("damaged") << " and " << TwoWayDraw::ShotPath("whole");
  // The comparison means something only if most frames took the partial path.
  EXPECT_GT(draw.partial + draw.skipped, draw.frames * 3 / 4) << draw.frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Scripts, PartialRedraw,
                         ::testing::Values(Playthrough{"startup.txt", ""},
                                           Playthrough{"game_reveal.txt", "SceneGame"},
                                           Playthrough{"game_feed_wash.txt", "SceneGame"},
                                           Playthrough{"game_ball.txt", "SceneGame"},
                                           Playthrough{"ads_banner.txt", ""},
                                           Playthrough{"sandbox.txt", "SceneSandbox"}),
                         [](const auto& info) {
                           std::string name = info.param.script;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

}  // namespace
}  // namespace game::testing
