// The managers against SDKs that call back on threads of their own: the local network and
// consent module as the game runs them, and a fake whose events race the frames outright.
// These are the tests the TSan preset runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_consent.h"
#include "game/services/ad_mob_gdpr_manager.h"
#include "game/services/ad_mob_manager.h"
#include "tests/game/fake_ads_sdk.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::AdFormat;

class AdsHandOverTest : public testing::GameTest {};

TEST_F(AdsHandOverTest, LocalNetworkStartUpAndInterstitialFollowUpRunOnTheMainThread) {
  engine::LocalAdOptions adOptions;
  adOptions.initLatency = 0.2;
  adOptions.loadLatency = {0.3, 0.3, 0.3, 0.3};
  adOptions.closeDelay = 1;
  auto network = engine::LocalAdNetwork::Install(engine, adOptions);
  engine::LocalConsentOptions consentOptions;
  consentOptions.required = true;
  consentOptions.updateLatency = 0.2;
  auto consent = engine::LocalConsent::Install(engine, consentOptions);

  const std::thread::id main = std::this_thread::get_id();
  int adsReady = 0;
  AdMobGDPRManager::GetInstance().Init([&] {
    EXPECT_EQ(std::this_thread::get_id(), main);
    AdMobManager::GetInstance().Init([&] {
      EXPECT_EQ(std::this_thread::get_id(), main);
      ++adsReady;
    });
  });
  Seconds(0.5);
  ASSERT_TRUE(consent->formShown());
  EXPECT_EQ(adsReady, 0);
  consent->Answer(false);
  Seconds(0.1);
  EXPECT_EQ(prefs->GetInt("gdpr_consent_status", -1), 0);
  EXPECT_EQ(network->mediationConsent("gdpr.consent"), 0);
  EXPECT_EQ(network->mediationConsent("privacy.consent"), 0);
  Seconds(0.3);
  EXPECT_EQ(adsReady, 1);
  Seconds(0.4);
  EXPECT_TRUE(AdMobManager::GetInstance().IsOpeningAdReady());
  Seconds(0.4);  // the interstitial follows the app-open ad

  int closed = 0;
  AdMobManager::GetInstance().ShowInterstitialAd([&] {
    EXPECT_EQ(std::this_thread::get_id(), main);
    ++closed;
  });
  ASSERT_TRUE(network->adShown());
  Seconds(1.1);
  ASSERT_TRUE(network->CloseShownAd());
  EXPECT_EQ(closed, 0);
  Frame();
  EXPECT_EQ(closed, 1);
  Seconds(1);
  EXPECT_EQ(closed, 1);
}

// The SDK's events arrive on another thread while frames run, with no handshake between the two:
// every follow-up still runs once, on the main thread.
TEST_F(AdsHandOverTest, EventsRacingTheFramesAreEachHandedOverOnce) {
  auto sdk = std::make_shared<testing::FakeAdsSdk>();
  engine.Provide<engine::AdsSdk>(sdk);
  AdMobManager& ads = AdMobManager::GetInstance();
  ads.Init(nullptr);
  sdk->CompleteInit();
  Frame();

  constexpr int kRounds = 200;
  std::atomic<testing::FakeAd*> onScreen = nullptr;
  std::atomic<bool> stop = false;
  std::thread sdkThread([&] {
    while (!stop) {
      if (testing::FakeAd* ad = onScreen.exchange(nullptr)) {
        ad->Open();
        ad->Close();
      }
      std::this_thread::yield();
    }
  });

  const std::thread::id main = std::this_thread::get_id();
  int followUps = 0, shows = 0, wrongThread = 0;
  bool waiting = false;
  std::shared_ptr<testing::FakeAd> current;
  // Bounded by the wall clock, not a frame count: on a busy machine the SDK thread may not run
  // for a long while, and this test is about what happens when it does.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (followUps < kRounds && std::chrono::steady_clock::now() < giveUp) {
    if (!waiting && sdk->HasRequest(AdFormat::AppOpen)) {
      current = sdk->Fill(AdFormat::AppOpen);
      sdk->requests.clear();  // the chain's interstitial and rewarded loads are not needed
    }
    if (!waiting && ads.IsOpeningAdReady()) {
      waiting = true;
      ++shows;
      ads.ShowOpeningAd([&] {
        if (std::this_thread::get_id() != main) ++wrongThread;
        ++followUps;
        waiting = false;
      });
      onScreen = current.get();
    }
    Frame();
  }
  stop = true;
  sdkThread.join();
  EXPECT_EQ(followUps, kRounds);
  EXPECT_EQ(shows, kRounds);
  EXPECT_EQ(wrongThread, 0);
}

}  // namespace
}  // namespace game
