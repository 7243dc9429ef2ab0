#include "game/services/ad_mob_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/core/monotonic_clock.h"
#include "engine/net/link_opener.h"
#include "tests/game/fake_ads_sdk.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::AdFormat;

class SwitchableNetwork : public engine::Reachability {
 public:
  SwitchableNetwork() : Reachability(false) {}
  bool IsReachable() override { return reachable; }
  bool reachable = true;
};

// A clock the test moves by hand, apart from the frames: a phone in the background runs none.
class ManualClock : public engine::MonotonicClock {
 public:
  double Now() const override { return now; }
  double now = 1000;
};

class AdMobManagerTest : public testing::GameTest {
 protected:
  AdMobManagerTest() {
    engine.Provide<engine::AdsSdk>(sdk);
    engine.Provide<engine::Reachability>(network);
    engine.Provide<engine::MonotonicClock>(clock);
  }

  AdMobManager& Ads() { return AdMobManager::GetInstance(); }

  // Init, SDK ready, an app-open ad held and the interstitial and rewarded requests open.
  void StartWithOpeningAd() {
    Ads().Init(nullptr);
    sdk->CompleteInit();
    Frame();
    opening = sdk->Fill(AdFormat::AppOpen);
    ASSERT_TRUE(opening);
    Frame();
    ASSERT_TRUE(Ads().IsOpeningAdReady());
  }
  void StartWithInterstitial() {
    StartWithOpeningAd();
    interstitial = sdk->Fill(AdFormat::Interstitial);
    ASSERT_TRUE(interstitial);
    Frame();
  }
  // Time away: the clock moves, and so do a few frames of the game.
  void Away(double seconds) {
    engine.SetFocus(false);
    Frame();
    clock->now += seconds;
    engine.SetFocus(true);
    Frame();
  }

  std::shared_ptr<testing::FakeAdsSdk> sdk = std::make_shared<testing::FakeAdsSdk>();
  std::shared_ptr<SwitchableNetwork> network = std::make_shared<SwitchableNetwork>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<testing::FakeAd> opening, interstitial;
};

TEST_F(AdMobManagerTest, ShowWithNothingLoadedRunsTheFollowUpBeforeReturning) {
  // Before Init, and after it with no interstitial loaded.
  for (const bool init : {false, true}) {
    SCOPED_TRACE(init);
    if (init) {
      Ads().Init(nullptr);
      sdk->CompleteInit();
      Frame();
    }
    int closed = 0;
    Ads().ShowInterstitialAd([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    Frames(2);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(AdMobManagerTest, LoadChainWaitsForTheAppOpenAd) {
  Ads().Init(nullptr);
  EXPECT_TRUE(sdk->requests.empty());
  sdk->CompleteInit();
  Frame();
  ASSERT_EQ(sdk->requests.size(), 1u);
  EXPECT_EQ(sdk->requests[0].format, AdFormat::AppOpen);
  ASSERT_TRUE(sdk->Fill(AdFormat::AppOpen));
  Frame();
  EXPECT_TRUE(sdk->HasRequest(AdFormat::Interstitial));
  EXPECT_TRUE(sdk->HasRequest(AdFormat::Rewarded));
  EXPECT_EQ(sdk->requests.back().unitId, "unused");
}

TEST_F(AdMobManagerTest, ClosedInterstitialHandsItsFollowUpToTheNextFrameOnTheMainThread) {
  StartWithInterstitial();
  int closed = 0;
  std::thread::id ranOn;
  Ads().ShowInterstitialAd([&] {
    ++closed;
    ranOn = std::this_thread::get_id();
  });
  EXPECT_TRUE(interstitial->shown);
  std::thread sdkThread([&] {
    interstitial->Open();
    interstitial->Close();
  });
  sdkThread.join();
  EXPECT_EQ(closed, 0) << "ran inside the SDK's close callback";
  Frame();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // The next interstitial is asked for 30 seconds after the close.
  EXPECT_FALSE(sdk->HasRequest(AdFormat::Interstitial));
  Seconds(29.5);
  EXPECT_FALSE(sdk->HasRequest(AdFormat::Interstitial));
  Seconds(1);
  EXPECT_TRUE(sdk->HasRequest(AdFormat::Interstitial));
}

// A show the SDK cannot complete must not strand the caller: the ending and the reset dialog
// wait for this follow-up before they move on.
TEST_F(AdMobManagerTest, FailedShowHandsTheFollowUpOverAsIfTheAdHadClosed) {
  StartWithInterstitial();
  int interstitialDone = 0, openingDone = 0;
  Ads().ShowInterstitialAd([&] { ++interstitialDone; });
  interstitial->FailToShow();
  EXPECT_EQ(interstitialDone, 0);
  Frame();
  EXPECT_EQ(interstitialDone, 1);

  Ads().ShowOpeningAd([&] { ++openingDone; });
  opening->FailToShow();
  EXPECT_EQ(openingDone, 0);
  Frame();
  EXPECT_EQ(openingDone, 1);
  EXPECT_TRUE(sdk->HasRequest(AdFormat::AppOpen)) << "a failed app-open ad is reloaded";
}

TEST_F(AdMobManagerTest, RewardCallbackRunsOnlyForAnEarnedReward) {
  StartWithOpeningAd();
  auto rewarded = sdk->Fill(AdFormat::Rewarded);
  ASSERT_TRUE(rewarded);
  Frame();
  int rewards = 0;
  Ads().ShowRewardedAd([&] { ++rewards; });
  rewarded->FailToShow();
  Frames(2);
  EXPECT_EQ(rewards, 0);

  auto next = sdk->Fill(AdFormat::Rewarded);
  ASSERT_TRUE(next);
  Frame();
  Ads().ShowRewardedAd([&] { ++rewards; });
  next->Open();
  next->EarnReward();
  next->Close();
  EXPECT_EQ(rewards, 0);
  Frame();
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdMobManagerTest, RewardedShowRestartsTheCooldownWhetherItClosedOrFailed) {
  // The player leaves during a rewarded show, it ends while away, and they come back 3 s
  // later: 31 s away, but inside the 5 s cooldown, so no app-open ad.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed" : "closed");
    sdk = std::make_shared<testing::FakeAdsSdk>();
    engine.Provide<engine::AdsSdk>(sdk);
    engine.Destroy(&Ads().gameObject());
    Frame();
    StartWithOpeningAd();
    auto rewarded = sdk->Fill(AdFormat::Rewarded);
    ASSERT_TRUE(rewarded);
    Frame();
    clock->now += 10;  // past the cooldown since Init
    Ads().ShowRewardedAd([] {});
    engine.SetFocus(false);
    Frame();
    clock->now += 28;
    if (fails) {
      rewarded->FailToShow();
    } else {
      rewarded->Close();
    }
    Frame();
    clock->now += 3;
    engine.SetFocus(true);
    Frame();
    EXPECT_EQ(opening->showCalls, 0);
  }
}

TEST_F(AdMobManagerTest, TenFailedInterstitialLoadsBackOffAndStop) {
  StartWithOpeningAd();
  std::vector<double> loadTimes;
  const double start = engine.time().time;
  for (int frame = 0; frame < 60 * 400; ++frame) {
    if (sdk->HasRequest(AdFormat::Interstitial)) {
      loadTimes.push_back(engine.time().time - start);
      sdk->Fail(AdFormat::Interstitial);
    }
    Frame();
  }
  const std::vector<double> expected = {0, 2, 6, 14, 30, 62, 122, 182, 242, 302};
  ASSERT_EQ(loadTimes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(loadTimes[i], expected[i], 0.1 * static_cast<double>(i + 1)) << i;
}

TEST_F(AdMobManagerTest, ReturnAfterTimeAwayShowsTheAppOpenAd) {
  struct Case {
    double away;
    bool held;
    bool shown;
  };
  for (const Case c : {Case{29, true, false}, Case{30, true, true}, Case{45, false, false}}) {
    SCOPED_TRACE(c.away);
    sdk = std::make_shared<testing::FakeAdsSdk>();
    engine.Provide<engine::AdsSdk>(sdk);
    engine.Destroy(&Ads().gameObject());
    Frame();
    StartWithOpeningAd();
    if (!c.held) {
      Ads().ShowOpeningAd();  // used up: nothing is held until it closes
      ASSERT_FALSE(Ads().IsOpeningAdReady());
    }
    clock->now += 10;  // past the cooldown since Init
    const int before = opening->showCalls;
    Away(c.away);
    EXPECT_EQ(opening->showCalls - before, c.shown ? 1 : 0);
  }
}

TEST_F(AdMobManagerTest, TimeAwayIsCountedFromEachLeaving) {
  StartWithOpeningAd();
  clock->now += 10;
  Away(20);
  Away(20);  // 40 s away in all, but never 30 at once
  EXPECT_EQ(opening->showCalls, 0);
  Away(30);
  EXPECT_EQ(opening->showCalls, 1);
}

TEST_F(AdMobManagerTest, FocusLostDuringAnInterstitialIsNotTimeAway) {
  StartWithInterstitial();
  clock->now += 10;
  Ads().ShowInterstitialAd([] {});
  interstitial->Open();
  Away(60);
  interstitial->Close();
  Frame();
  engine.SetFocus(true);
  Frame();
  EXPECT_EQ(opening->showCalls, 0);
}

TEST_F(AdMobManagerTest, InitWithoutNetworkRunsTheFollowUpAtOnceAndAgainWhenTheSdkIsReady) {
  network->reachable = false;
  int calls = 0;
  Ads().Init([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  Frame();
  EXPECT_EQ(calls, 1);
  sdk->CompleteInit();
  EXPECT_EQ(calls, 1);
  Frame();
  EXPECT_EQ(calls, 2);
}

TEST_F(AdMobManagerTest, InitWithoutAnAdsSdkRunsTheFollowUpOnce) {
  engine.Provide<engine::AdsSdk>(std::shared_ptr<engine::AdsSdk>());
  int calls = 0;
  Ads().Init([&] { ++calls; });
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(Ads().IsOpeningAdReady());
  EXPECT_FALSE(Ads().ShowInterstitialAd());
}

// A player away 30 s during the ending gets an app-open ad; its close reloads the chain, which
// must not destroy the no-thanks interstitial on screen, or that ad's close never comes.
TEST_F(AdMobManagerTest, InterstitialOnScreenIsNotDestroyedByTheLoadChain) {
  StartWithInterstitial();
  int closed = 0;
  Ads().ShowInterstitialAd([&] { ++closed; });
  interstitial->Open();
  Ads().ShowOpeningAd();  // the chain goes round again while the interstitial shows
  opening->Close();
  Frame();
  ASSERT_TRUE(sdk->Fill(AdFormat::AppOpen));
  Frame();
  EXPECT_FALSE(interstitial->destroyed);
  EXPECT_FALSE(sdk->HasRequest(AdFormat::Interstitial));

  interstitial->Close();
  Frame();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(sdk->HasRequest(AdFormat::Interstitial)) << "the skipped load is made at the close";
}

TEST_F(AdMobManagerTest, BannerLoadsOnlyOnceTheSdkIsReadyAndIsDestroyed) {
  Ads().LoadBanner();
  EXPECT_FALSE(sdk->banner);
  Ads().Init(nullptr);
  sdk->CompleteInit();
  Frame();
  Ads().LoadBanner();
  Ads().LoadBanner();
  ASSERT_TRUE(sdk->banner);
  EXPECT_EQ(sdk->banner->loads, 2) << "each call asks for a fresh banner in the same view";
  Ads().DestroyBanner();
  EXPECT_TRUE(sdk->banner->destroyed);
}

TEST_F(AdMobManagerTest, DisableDestroysEverythingAndRefusesShows) {
  StartWithInterstitial();
  Ads().Disable();
  EXPECT_TRUE(opening->destroyed);
  EXPECT_TRUE(interstitial->destroyed);
  EXPECT_FALSE(Ads().ShowOpeningAd());
  int closed = 0;
  Ads().ShowInterstitialAd([&] { ++closed; });
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace game
