#include "game/splash_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/io/resources.h"
#include "engine/ui/image.h"
#include "fake_ads_sdk.h"
#include "game/services/ad_mob_manager.h"
#include "scene_fixture.h"

namespace game {
namespace {

// The shipped start-up scene, followed in the build list by a scene of any name.
class SplashTest : public testing::SceneTest {
 protected:
  SplashTest() {
    InstallServices();
    engine.SetBuildList({"SceneSplash", "Whatever"});
    engine.SetSceneBuilder([this](engine::Engine& e, const std::string& name) {
      if (name == "SceneSplash") return resources->LoadScene(e, name);
      e.CreateObject(name);
      return true;
    });
  }

  void Start() { ASSERT_TRUE(engine.LoadSceneNow("SceneSplash")); }
  engine::GameObject* Find(const std::string& path) { return engine.Find("SceneSplash/" + path); }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  float Fill() { return Find("progress/bar/maskgroup/mask")->localScale.x; }
  // From the start to the next scene, the seconds the bar was up (at most ten).
  double BarSeconds() {
    Start();
    if (SecondsUntilProgress() <= 0) return -1;
    int frames = 0;
    while (engine.activeSceneName() == "SceneSplash" && frames < 600) {
      Frame();
      ++frames;
    }
    return frames / 60.0;
  }
  // Frames until the progress group shows, in seconds.
  double SecondsUntilProgress(int limitFrames = 600) {
    for (int i = 1; i <= limitFrames; ++i) {
      Frame();
      if (Shown("progress")) return i / 60.0;
    }
    return -1;
  }
};

TEST_F(SplashTest, LogoStaysAtLeastOneSecondCountingTheInitialisation) {
  struct Case {
    int checkFrames;
    double minSeconds, maxSeconds;
  };
  // 0.3 s of initialisation leaves 0.7 s of logo; 2 s shows the bar right after it.
  for (const Case c : {Case{18, 0.98, 1.1}, Case{120, 2.0, 2.12}}) {
    SCOPED_TRACE(c.checkFrames);
    analytics->options().checkFrames = c.checkFrames;
    FirebaseManager::DestroyInstance();
    Start();
    EXPECT_TRUE(Shown("logo"));
    EXPECT_FALSE(Shown("progress"));
    const double shownAt = SecondsUntilProgress();
    EXPECT_GE(shownAt, c.minSeconds);
    EXPECT_LE(shownAt, c.maxSeconds);
    EXPECT_FALSE(Shown("logo"));
  }
}

TEST_F(SplashTest, BarRunsFromThirtyToExactlyFullThenLoadsTheNextSceneByIndex) {
  Start();
  ASSERT_GT(SecondsUntilProgress(), 0);
  float lowest = 1, last = 0;
  int frames = 0;
  while (engine.activeSceneName() == "SceneSplash" && frames < 900) {
    Frame();
    ++frames;
    if (engine.activeSceneName() != "SceneSplash") break;
    lowest = std::min(lowest, Fill());
    last = Fill();
  }
  EXPECT_GE(lowest, 0.3f);
  EXPECT_FLOAT_EQ(last, 1.0f);
  EXPECT_EQ(engine.activeSceneName(), "Whatever");
  // The full ten seconds without an app-open ad.
  EXPECT_NEAR(frames / 60.0, 9.9, 0.2);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().name, "screen_view");
  EXPECT_EQ(events.front().params["screen_name"], "init");
}

TEST_F(SplashTest, ReadyAppOpenAdEndsTheBarWithinAboutSixTenths) {
  auto sdk = std::make_shared<testing::FakeAdsSdk>();
  sdk->answerAtOnce = true;
  engine.Provide<engine::AdsSdk>(sdk);
  const double seconds = BarSeconds();
  EXPECT_GT(seconds, 0);
  EXPECT_LE(seconds, 0.75);
}

// --ads=off: no ad will come, so the bar runs its ad-ready path from the start.
TEST_F(SplashTest, AdsSwitchedOffEndTheBarWithinAboutSixTenths) {
  AdMobManager::GetInstance().Disable();
  const double seconds = BarSeconds();
  EXPECT_GT(seconds, 0.4);
  EXPECT_LE(seconds, 0.75);
}

// A start-up scene replaced while it runs must end its sequence quietly: had it gone on, it
// would load the scene after the one now active.
TEST_F(SplashTest, ReplacedStartUpSceneLoadsNothingMore) {
  for (const int replaceAfterFrames : {1, 20, 200}) {  // initialising, logo time, progress bar
    SCOPED_TRACE(replaceAfterFrames);
    engine.SetBuildList({"SceneSplash", "Whatever", "After"});
    Start();
    Frames(replaceAfterFrames);
    ASSERT_EQ(engine.activeSceneName(), "SceneSplash");
    engine.LoadScene("Whatever");
    Seconds(12);
    EXPECT_EQ(engine.activeSceneName(), "Whatever");
  }
}

TEST_F(SplashTest, ExactlyOneAlternativeLineIsShownAndEachGetsChosen) {
  std::map<std::string, int> chosen;
  for (int round = 0; round < 30; ++round) {
    Start();
    ASSERT_GT(SecondsUntilProgress(), 0);
    engine::GameObject* txt = Find("progress/txt");
    ASSERT_EQ(txt->childCount(), 3u);
    int active = 0;
    for (std::size_t i = 0; i < txt->childCount(); ++i) {
      if (txt->child(i)->activeSelf()) {
        ++active;
        ++chosen[txt->child(i)->name()];
      }
    }
    EXPECT_EQ(active, 1);
  }
  EXPECT_EQ(chosen.size(), 3u);
}

TEST(SplashColor, HueStartsCyanPassesRedHalfWayAndEndsCyan) {
  const engine::Color start = SplashScreen::ProgressColor(0);
  const engine::Color half = SplashScreen::ProgressColor(0.5f);
  const engine::Color end = SplashScreen::ProgressColor(1);
  EXPECT_NEAR(start.r, 0.21f, 1e-3);
  EXPECT_NEAR(start.g, 0.7f, 1e-3);
  EXPECT_NEAR(start.b, 0.7f, 1e-3);
  EXPECT_NEAR(half.r, 0.7f, 1e-3);
  EXPECT_NEAR(half.g, 0.21f, 1e-3);
  EXPECT_NEAR(half.b, 0.21f, 1e-3);
  EXPECT_EQ(start, end);
}

}  // namespace
}  // namespace game
