/*
 * Tests scene switching, shared waits and timeouts, saved player data and analytics events. Apart
 * from the check of shared waits, the tests use the GameTest fixture: they act on the managers,
 * step the engine by frames or seconds where work is deferred, then read back the engine, the
 * preferences or the recorded events. Order matters for analytics, since events sent before it is
 * ready are dropped and not queued.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/core/component.h"
#include "game/app/common_callback.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/services/firebase_analytics_manager.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using testing::GameTest;

// Adds nothing to Component; it only gives the timeout test something to start routines on.
class Host : public engine::Component {};

TEST_F(GameTest, SceneManagerIsOneInstanceThatSurvivesSceneLoads) {
  engine.SetBuildList({"A", "B"});
  engine.LoadSceneNow("A");
  GameSceneManager& first = GameSceneManager::GetInstance();
  EXPECT_EQ(&first, &GameSceneManager::GetInstance());
  first.LoadScene("B");
  Frame();
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_EQ(&first, &GameSceneManager::GetInstance());
  // The manager's own root object is still there under this name after scene B replaced A.
  EXPECT_EQ(engine.FindRoot("[GameSceneManager]"), &first.gameObject());
}

TEST_F(GameTest, SecondSceneManagerInSceneDataRemovesItself) {
  GameSceneManager& live = GameSceneManager::GetInstance();
  engine::GameObject* extra = engine.CreateObject("extra");
  extra->AddComponent<GameSceneManager>();
  Frame();
  // The whole extra object is gone after one frame, not just its second manager, and the first
  // instance stays current.
  EXPECT_EQ(engine.FindRoot("extra"), nullptr);
  EXPECT_EQ(&live, &GameSceneManager::GetInstance());
}

TEST_F(GameTest, SceneNameBeforeAnalyticsIsStoredButNotReported) {
  GameSceneManager::GetInstance().SetSceneName("init");
  EXPECT_EQ(GameSceneManager::GetInstance().GetSceneName(), "init");
  EXPECT_TRUE(events.empty());

  InitAnalytics();
  GameSceneManager::GetInstance().SetSceneName("game");
  // Exactly one event: the earlier name "init" is not sent late once analytics is up.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "screen_view");
  EXPECT_EQ(events[0].params["screen_name"], "game");
}

TEST_F(GameTest, LoadSceneLeavesTheScreenNameAlone) {
  engine.SetBuildList({"A", "SceneGame"});
  GameSceneManager::GetInstance().SetSceneName("create");
  GameSceneManager::GetInstance().LoadScene("SceneGame");
  Frame();
  EXPECT_EQ(GameSceneManager::GetInstance().GetSceneName(), "create");
}

TEST(CommonCallback, WaitsAreSharedByExactValue) {
  EXPECT_EQ(&CommonCallback::WaitForSecond(1), &CommonCallback::WaitForSecond(1));
  // 1.0001f differs from 1 as a float, so nearby waits must not be rounded into one shared object.
  EXPECT_NE(&CommonCallback::WaitForSecond(1), &CommonCallback::WaitForSecond(1.0001f));
  EXPECT_EQ(CommonCallback::WaitForSecond(2.5f).seconds, 2.5f);
}

TEST_F(GameTest, SetTimeoutCallsBackAfterItsWaitUnlessStopped) {
  Host* host = engine.CreateObject("host")->AddComponent<Host>();
  int called = 0;
  host->StartRoutine(CommonCallback::SetTimeout([&] { ++called; }, 1));
  engine::RoutineHandle stopped =
      host->StartRoutine(CommonCallback::SetTimeout([&] { called += 10; }, 1));
  // A null callback must be harmless: the routine still runs to its end, which is checked below.
  engine::RoutineHandle empty = host->StartRoutine(CommonCallback::SetTimeout(nullptr, 1));
  Seconds(0.5);
  host->StopRoutine(stopped);
  // 0.5 s plus 0.6 s passes the 1 s wait. The stopped routine would have added 10, so a total of 1
  // shows that only the first one called back.
  Seconds(0.6);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(empty.IsRunning());
}

TEST_F(GameTest, PetNameWriteRules) {
  auto& data = GameDataManager::GetInstance();
  EXPECT_EQ(data.PetName(), "");
  data.SetPetName("Coco");
  // Flushing clears the unsaved mark, so a mark seen after the next call can only come from that
  // call.
  prefs->Flush();
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  data.SetPetName("Coco");  // same name: no write
  EXPECT_FALSE(prefs->HasUnsavedChanges());
  // An empty name is refused and the stored one stays.
  data.SetPetName("");
  EXPECT_EQ(data.PetName(), "Coco");
  data.SetPetName("Momo");
  EXPECT_TRUE(prefs->HasUnsavedChanges());  // written, not flushed
  EXPECT_EQ(data.PetName(), "Momo");
}

TEST_F(GameTest, AppearanceChangesRaiseOneEventEach) {
  CustomData& custom = GameDataManager::GetInstance().customData;
  int changes = 0;
  custom.OnChange.Add([&] { ++changes; });
  custom.SetHead(3);
  custom.SetHead(3);  // unchanged still counts
  EXPECT_EQ(changes, 2);
  changes = 0;
  // Repeated draws give an out-of-range value a chance to show; each part must lie in 0 to 7.
  for (int i = 0; i < 50; ++i) {
    custom.RandomData();
    for (int v : {custom.Head(), custom.Eye(), custom.Body(), custom.Etc()}) {
      ASSERT_GE(v, 0);
      ASSERT_LT(v, 8);
    }
  }
  // One random pick may change four parts but raises a single event, so 50 picks give 50, and the
  // reset below adds one more.
  EXPECT_EQ(changes, 50);
  custom.Reset();
  EXPECT_EQ(changes, 51);
  EXPECT_EQ(custom.Head() + custom.Eye() + custom.Body() + custom.Etc(), 0);
}

// A run missing its preference store and random numbers (a wiring fault) names each missing
// service in a line and goes on: the name reads empty, writes and resets do nothing, a random
// pick keeps what was there, and nothing stops the game.
TEST_F(GameTest, MissingServicesAreNamedAndLeftOut) {
  // Providing an empty pointer takes the fixture's service away again, which sets up the
  // missing-service case.
  engine.Provide(std::shared_ptr<engine::PreferenceStore>());
  engine.Provide(std::shared_ptr<engine::Random>());
  auto& data = GameDataManager::GetInstance();
  ::testing::internal::CaptureStderr();
  data.SetPetName("Coco");
  const std::string name = data.PetName();
  data.Reset();
  data.customData.SetHead(2);
  data.customData.RandomData();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(name, "");
  // The head set to 2 survives the random pick, which had no number source to draw from.
  EXPECT_EQ(data.customData.Head(), 2);
  // Each type is named once a run, so an earlier test may have named it already.
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line.rfind("core: no service ", 0), 0u) << line;
}

TEST_F(GameTest, ResetErasesEverySavedKeyAndRaisesOnResetOnce) {
  auto& data = GameDataManager::GetInstance();
  data.SetPetName("Coco");
  // These keys are written straight to the store, so the reset has to erase them without having
  // been told of them through the data manager.
  for (const char* key : {"showEnding", "ballBestScore", "BGM", "firebase_once_3"})
    prefs->SetInt(key, 1);
  prefs->SetString("CustomCans", "[]");
  data.customData.SetBody(5);
  int resets = 0;
  data.OnReset.Add([&] { ++resets; });
  data.Reset();
  EXPECT_EQ(resets, 1);
  for (const char* key :
       {"petName", "showEnding", "ballBestScore", "BGM", "firebase_once_3", "CustomCans"}) {
    EXPECT_FALSE(prefs->HasKey(key)) << key;
  }
  EXPECT_FALSE(prefs->HasUnsavedChanges());  // flushed
  // The reset covers saved keys only: the appearance held in customData keeps its body value of 5.
  EXPECT_EQ(data.customData.Body(), 5);
}

TEST_F(GameTest, OnceLogsOnlyTheFirstTimePerIndexAndAgainAfterReset) {
  FirebaseAnalyticsManager::Once(0, "title1");  // not ready: dropped, not marked
  EXPECT_FALSE(prefs->HasKey("firebase_once_0"));
  InitAnalytics();
  // Empties the list so that the comparisons below see the Once calls alone.
  events.clear();

  FirebaseAnalyticsManager::Once(3, "timerelease-food");
  FirebaseAnalyticsManager::Once(3, "timerelease-food");
  FirebaseAnalyticsManager::Once(3, "another-name");  // the index decides
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"timerelease-food"}));
  EXPECT_EQ(prefs->GetInt("firebase_once_3"), 1);

  FirebaseAnalyticsManager::Once(0, "title1");
  // The reset erases the saved mark for index 0, so "title1" is logged a second time.
  GameDataManager::GetInstance().Reset();
  FirebaseAnalyticsManager::Once(0, "title1");
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"timerelease-food", "title1", "title1"}));
}

TEST_F(GameTest, PlainAndParameterEvents) {
  InitAnalytics();
  events.clear();
  FirebaseAnalyticsManager::Log("game-food");
  FirebaseAnalyticsManager::Log("button-share", "scene", "title");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].params.empty());
  EXPECT_EQ(events[1].params["scene"], "title");
}

TEST_F(GameTest, FailingDependencyCheckLeavesAnalyticsOffAndEachCallRetries) {
  analytics->options().failCheck = true;
  engine.tasks().Forget(FirebaseManager::GetInstance().InitializeFirebase());
  Frames(5);
  // Frames passing do not retry a failed check; the count stays at 1 until something is logged.
  EXPECT_EQ(analytics->checksStarted(), 1);
  FirebaseAnalyticsManager::Log("game-food");
  FirebaseAnalyticsManager::Log("game-ball");
  // The first check plus one for each of the two Log calls makes 3.
  EXPECT_EQ(analytics->checksStarted(), 3);
  Frames(5);
  EXPECT_TRUE(events.empty());

  analytics->options().failCheck = false;
  // A check that completes turns analytics on even with this status; only a check that fails
  // leaves it off.
  analytics->options().status = engine::AnalyticsSdk::DependencyStatus::UnavailableOther;
  FirebaseAnalyticsManager::Log("dropped");  // starts a check that will succeed
  Frames(5);
  FirebaseAnalyticsManager::Log("game-food");
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"game-food"}));
}

}  // namespace
}  // namespace game
