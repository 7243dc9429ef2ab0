/*
 * Drives the title scene through simulated clicks and timed frames, then checks what it shows,
 * logs, opens and stores. The "showEnding" preference selects which of the title's two modes comes
 * up, so a test writes it before the scene starts. A reset goes the other way: it deletes stored
 * preferences and moves a running title from the second mode to the first. Events and links pile
 * up in the fixture, so tests that compare whole lists clear them after the start. The last
 * fixture repeats the rating click with the question popup left out.
 */
#include "game/scenes/scene_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/preference_store.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/services/ad_mob_manager.h"
#include "game/ui/popup_manager.h"
#include "tests/game/fake_ads_sdk.h"
#include "tests/game/front_fixture.h"

namespace game {
namespace {

constexpr const char* kHint = "SceneTitle/mode_1/mc_tutori_ball";
constexpr const char* kAsk = "[PopupManager]/PopupAsk";

// The shipped title. The naming scene is left out of the build list, so a start button's load
// is refused and the title stays where the test can watch it.
class SceneTitleTest : public testing::FrontTest {
 protected:
  SceneTitleTest() { engine.SetBuildList({"SceneTitle"}); }

  void StartTitle(bool endingSeen) {
    // Written before Start, because the title picks its mode while starting. For false the key is
    // not touched, which stands for an install where no ending was stored.
    if (endingSeen) prefs->SetInt("showEnding", 1);
    Start("SceneTitle");
  }
  // The manager's name tells the modes apart ("title" or "title2"), while the loaded scene is
  // "SceneTitle" in both.
  std::string ScreenName() { return GameSceneManager::GetInstance().GetSceneName(); }
};

TEST_F(SceneTitleTest, FreshInstallShowsTheFirstModeWithTheHintAfterThreeSeconds) {
  StartTitle(false);
  EXPECT_TRUE(Shown("SceneTitle/mode_1"));
  EXPECT_FALSE(Shown("SceneTitle/mode_2"));
  EXPECT_EQ(ScreenName(), "title");
  EXPECT_EQ(Count("title1"), 1);
  EXPECT_TRUE(SoundPlaying("Bramblekin_ost"));
  // The two waits bracket the delay: hidden at 2.9 s, shown by 3.1 s.
  StepSeconds(2.9);
  EXPECT_FALSE(Shown(kHint));
  StepSeconds(0.2);
  EXPECT_TRUE(Shown(kHint));
}

TEST_F(SceneTitleTest, EndingSeenShowsTheSecondModeWithoutTheHint) {
  StartTitle(true);
  EXPECT_FALSE(Shown("SceneTitle/mode_1"));
  EXPECT_TRUE(Shown("SceneTitle/mode_2"));
  EXPECT_EQ(ScreenName(), "title2");
  EXPECT_EQ(Count("title2"), 1);
  StepSeconds(4);
  // The parent mode_1 is hidden here, so the hint's own flag is read; it would reveal a timer that
  // switched the hint on beneath a hidden parent.
  EXPECT_FALSE(Find(kHint)->activeSelf());
}

TEST_F(SceneTitleTest, StartWithinThreeSecondsHidesTheHintForGood) {
  StartTitle(false);
  StepSeconds(1);
  ::testing::internal::CaptureStderr();  // the refused load of the naming scene
  Click("SceneTitle/mode_1/btn_start");
  Step();
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ButtonAt("SceneTitle/mode_1/btn_start")->IsInteractable());
  EXPECT_EQ(Count("title1-start"), 1);
  // With the second before the click this reaches about 5 s, well past the moment the hint would
  // have appeared.
  StepSeconds(4);
  EXPECT_FALSE(Shown(kHint));
}

TEST_F(SceneTitleTest, RatingFlowOpensTheRightPageAndLogsEachAnswer) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // "yes", "no" or "back", one per question shown
    std::vector<std::string> links;
    std::vector<std::string> events;
  };
  const BuildSettings& s = BuildSettings::Current();
  const std::string store = s.storeLink + "?id=" + s.storeId;
  // Only the first question's answer is logged: "no, yes" and "no, no" expect the same two events
  // and differ only in the link.
  const std::vector<Case> cases = {
      {"yes rates", {"yes"}, {store}, {"button-rate", "button-rate-yes"}},
      {"no then yes asks the help desk",
       {"no", "yes"},
       {s.helpDeskLink},
       {"button-rate", "button-rate-no"}},
      {"no then no just closes", {"no", "no"}, {}, {"button-rate", "button-rate-no"}},
      {"the back key answers nothing", {"back"}, {}, {"button-rate"}},
  };
  // One title serves all four cases, so each must end with no popup open before the next clicks
  // btn_rate.
  StartTitle(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    links.clear();
    Click("SceneTitle/mode_2/btn_rate");
    for (const std::string& answer : c.answers) {
      // Both questions use the same popup, so after a first "no" it must be topmost again before
      // the second answer is clicked.
      ASSERT_EQ(PopupManager::TopmostPopupName(), "PopupAsk");
      if (answer == "back") {
        Back();
      } else {
        Click(std::string(kAsk) + "/root/btn_ask_" + answer);
      }
    }
    EXPECT_EQ(PopupManager::TopmostPopupName(), "");
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(EventNames(), c.events);
    EXPECT_EQ(SceneOf("button-rate"), "title2");
  }
}

TEST_F(SceneTitleTest, LinkButtonsOpenTheChannelAndTheWebSite) {
  StartTitle(true);
  events.clear();
  Click("SceneTitle/mode_2/btn_youtube");
  Click("SceneTitle/mode_2/btn_more");
  const BuildSettings& s = BuildSettings::Current();
  EXPECT_EQ(links, (std::vector<std::string>{s.channelLink, s.websiteLink}));
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"button-youtube", "button-more"}));
}

TEST_F(SceneTitleTest, ResetFromTheSecondModeSwitchesToTheFirstInPlace) {
  StartTitle(true);
  // A second stored key, to show that the reset clears more than the ending flag.
  prefs->SetInt("SOUND", 0);
  Click("SceneTitle/mode_2/btn_reset");
  ASSERT_EQ(PopupManager::TopmostPopupName(), "PopupReset");
  Click("[PopupManager]/PopupReset/root/btn_reset");
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_FALSE(prefs->HasKey("showEnding"));
  EXPECT_FALSE(prefs->HasKey("SOUND"));
  EXPECT_TRUE(Shown("SceneTitle/mode_1"));
  EXPECT_FALSE(Shown("SceneTitle/mode_2"));
  EXPECT_EQ(ScreenName(), "title");
  // The event still carries the old mode's name although the screen is already "title", so it has
  // to be logged before the switch.
  EXPECT_EQ(SceneOf("button-reset-yes"), "title2");
  // The hint's three seconds count from the switch, as they do on a fresh start.
  StepSeconds(3.1);
  EXPECT_TRUE(Shown(kHint));
}

// A title that is left must take its reset handler with it, also when the data manager it
// registered with is gone first (a stale handler would run on a destroyed title).
TEST_F(SceneTitleTest, LeavingTheTitleDropsItsResetHandler) {
  StartTitle(false);
  EXPECT_EQ(GameDataManager::GetInstance().OnReset.HandlerCount(), 1u);
  ASSERT_TRUE(engine.LoadSceneNow("SceneTitle"));
  Step();
  // Two titles have registered by now; a count of 1 means the first took its handler away.
  EXPECT_EQ(GameDataManager::GetInstance().OnReset.HandlerCount(), 1u);

  // The manager goes while the title is still alive, so the title leaves with its original
  // registration already gone. The new manager must then hold just the new title's handler.
  GameDataManager::DestroyInstance();
  ASSERT_TRUE(engine.LoadSceneNow("SceneTitle"));
  Step();
  EXPECT_EQ(GameDataManager::GetInstance().OnReset.HandlerCount(), 1u);
  GameDataManager::GetInstance().Reset();
  EXPECT_TRUE(Shown("SceneTitle/mode_1"));
}

// The room's banner must not follow the player back to a first-mode title: after the ending's
// reset, and on a title entered in the first mode with a banner still up.
TEST_F(SceneTitleTest, FirstModeRemovesTheBanner) {
  for (const bool fromSecondMode : {false, true}) {
    SCOPED_TRACE(fromSecondMode ? "reset from the second mode" : "entered in the first mode");
    auto sdk = std::make_shared<testing::FakeAdsSdk>();
    sdk->answerAtOnce = true;
    engine.Provide<engine::AdsSdk>(sdk);
    AdMobManager& ads = AdMobManager::GetInstance();
    ads.Init(nullptr);
    // LoadBanner does nothing until the SDK's readiness has been taken over by a frame, so this
    // step must come before it.
    Step();
    ads.LoadBanner();
    ASSERT_TRUE(sdk->banner);
    prefs->SetInt("showEnding", fromSecondMode ? 1 : 0);
    ASSERT_TRUE(engine.LoadSceneNow("SceneTitle"));
    Step();
    // Entering in the first mode destroys the banner at once; entering in the second keeps it
    // until the reset below.
    EXPECT_EQ(sdk->banner->destroyed, !fromSecondMode);
    if (fromSecondMode) {
      Click("SceneTitle/mode_2/btn_reset");
      Click("[PopupManager]/PopupReset/root/btn_reset");
      Step();
      EXPECT_TRUE(Shown("SceneTitle/mode_1"));
      EXPECT_TRUE(sdk->banner->destroyed);
    }
    // Removes this pass's manager so that the next pass sets up a new one with its own fake SDK.
    engine.Destroy(&ads.gameObject());
    Step();
  }
}

TEST_F(SceneTitleTest, AppOpenAdIsOfferedOnTheFirstTitleOfTheProcessOnly) {
  // The flag is static and outlives any single title: the first start clears it, and a later load
  // must not set it again.
  EXPECT_TRUE(SceneTitle::isFirst);
  StartTitle(false);
  EXPECT_FALSE(SceneTitle::isFirst);
  SceneTitle::isFirst = false;
  ASSERT_TRUE(engine.LoadSceneNow("SceneTitle"));
  Step();
  EXPECT_FALSE(SceneTitle::isFirst);
}

TEST_F(SceneTitleTest, ShippedSceneHasEveryPiece) {
  ::testing::internal::CaptureStderr();
  StartTitle(false);
  // Any output at all fails the test, so a complaint about a missing piece needs no particular
  // wording to be caught.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(SceneTitleTest, BackKeyWithNoPopupDoesNothing) {
  StartTitle(false);
  Back();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
}

// A build without the question popup: the rating button logs and shows nothing, rather than
// setting up a popup that is not there.
class SceneTitleWithoutAskTest : public testing::FrontTest {
 protected:
  SceneTitleWithoutAskTest() : FrontTest({"PopupAsk"}) { engine.SetBuildList({"SceneTitle"}); }
};

TEST_F(SceneTitleWithoutAskTest, RatingWithoutItsPopupOnlyLogs) {
  prefs->SetInt("showEnding", 1);
  Start("SceneTitle");
  events.clear();
  ::testing::internal::CaptureStderr();
  Click("SceneTitle/mode_2/btn_rate");
  Step();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The complaint must name the popup; the captured text is printed if it does not.
  EXPECT_NE(err.find("PopupAsk"), std::string::npos) << err;
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_EQ(EventNames(), std::vector<std::string>{"button-rate"});
  EXPECT_TRUE(links.empty());
}

}  // namespace
}  // namespace game
