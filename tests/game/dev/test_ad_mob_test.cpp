/*
 * Drives the ad test scene through a fake SDK: one button starts the ads, the other shows an
 * interstitial, and the test answers each SDK request by hand in between.
 */
#include "game/dev/test_ad_mob.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/services/ad_mob_manager.h"
#include "tests/game/fake_ads_sdk.h"
#include "tests/game/front_fixture.h"

namespace game {
namespace {

class TestAdMobTest : public testing::FrontTest {
 protected:
  TestAdMobTest() { engine.SetBuildList({"TestAdMob"}); }
};

TEST_F(TestAdMobTest, ButtonsStartTheAdsAndShowAnInterstitial) {
  auto sdk = std::make_shared<testing::FakeAdsSdk>();
  engine.Provide<engine::AdsSdk>(sdk);
  ::testing::internal::CaptureStderr();
  Start("TestAdMob");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  Click("TestAdMob/btn_init");
  EXPECT_EQ(sdk->initializeCalls, 1);
  sdk->CompleteInit();
  Step();
  // Fill returns null when no request is open, so this also proves that the load was asked for.
  ASSERT_TRUE(sdk->Fill(engine::AdFormat::AppOpen));  // the load chain starts with it
  Step();
  // Kept so the show count is read from the very ad the load callback received.
  auto interstitial = sdk->Fill(engine::AdFormat::Interstitial);
  ASSERT_TRUE(interstitial);
  Step();
  Click("TestAdMob/btn_InterstitialAd");
  EXPECT_EQ(interstitial->showCalls, 1);
  engine.Destroy(&AdMobManager::GetInstance().gameObject());
  Step();
}

}  // namespace
}  // namespace game
