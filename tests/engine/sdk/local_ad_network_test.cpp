/*
 * Runs a local ad network on an engine whose frames the test steps by hand, so latencies and
 * delays pass in game time rather than real time. A test sets the options, installs the network,
 * loads an ad and waits out its latency, then shows and closes it while counting events. Events
 * are checked after a further frame because they need not arrive within the call that causes them.
 * The last test adds templates so that a real close button exists.
 */
#include "engine/sdk/local_ad_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/engine/sdk/sdk_test_support.h"

namespace engine {
namespace {

// The network in an engine without Resources: ads load, show and close, nothing is drawn.
class LocalAdNetworkTest : public ::testing::Test {
 protected:
  // Three seconds lies between the two viewing times used by the reward test, 1.0 and 3.5.
  LocalAdNetworkTest() { options.closeDelay = 3; }
  // Options have to be set before this call. Calling it again installs a new network and lets go
  // of the fixture's hold on the old one.
  void Start() { network = LocalAdNetwork::Install(engine, options); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.RunFrame(1.0 / 60);
  }
  // Adding a half rounds to the nearest frame, so 0.45 seconds is 27 frames even if the product
  // falls slightly short.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Loads one ad of `format` and waits for it.
  std::shared_ptr<FullScreenAd> LoadNow(AdFormat format, const std::string& unit = "unit",
                                        std::optional<AdError>* errorOut = nullptr) {
    std::mutex mutex;
    bool done = false;
    std::shared_ptr<FullScreenAd> result;
    network->Load(format, unit, [&](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> e) {
      // Completions can arrive on a thread other than the test's, so the results are written under
      // a lock.
      std::lock_guard lock(mutex);
      result = std::move(ad);
      if (errorOut) *errorOut = e;
      done = true;
    });
    // Waits the latency of this format plus six frames, so a test that changes a latency needs no
    // change here.
    Seconds(options.loadLatency[static_cast<int>(format)] + 0.1);
    EXPECT_TRUE(done);
    return result;
  }

  Engine engine;
  LocalAdOptions options;
  std::shared_ptr<LocalAdNetwork> network;
};

TEST_F(LocalAdNetworkTest, InitializeCompletesOnTheWorkerAfterItsLatencyOnTheEngineClock) {
  options.initLatency = 0.5;
  Start();
  std::atomic<bool> done = false;
  std::thread::id completedOn;
  network->Initialize([&] {
    completedOn = std::this_thread::get_id();
    done = true;
  });
  // The latency of 0.5 seconds is 30 frames: 27 have run at the first check and 33 at the second.
  Seconds(0.45);
  EXPECT_FALSE(done);
  Seconds(0.1);
  EXPECT_TRUE(done);
  EXPECT_NE(completedOn, std::this_thread::get_id());
}

TEST_F(LocalAdNetworkTest, FillFollowsTheOptions) {
  struct Case {
    const char* name;
    bool enabled, offline;
    double fill;
    std::string unit;
    int errorCode;  // 0: fills
  };
  // Error 3 covers an unused unit, ads switched off and a fill of zero. Offline gives 2 even
  // though its fill is 1, so it is told apart from having no ad.
  for (const Case& c :
       {Case{"demo", true, false, 1, "unit", 0}, Case{"unused unit", true, false, 1, "unused", 3},
        Case{"ads off", false, false, 1, "unit", 3}, Case{"no fill", true, false, 0, "unit", 3},
        Case{"offline", true, true, 1, "unit", 2}}) {
    SCOPED_TRACE(c.name);
    options.enabled = c.enabled;
    options.offline = c.offline;
    options.fill[static_cast<int>(AdFormat::Interstitial)] = c.fill;
    // Each case installs a new network so that it starts from the options just set.
    Start();
    std::optional<AdError> error;
    auto ad = LoadNow(AdFormat::Interstitial, c.unit, &error);
    EXPECT_EQ(static_cast<bool>(ad), c.errorCode == 0);
    EXPECT_EQ(error ? error->code : 0, c.errorCode);
    if (ad) {
      EXPECT_TRUE(ad->CanShowAd());
    }
  }
}

// Counts are atomic because a callback may run on another thread. The handlers capture this
// object's address, so it must stay alive and in place while they can still be called.
struct EventCounts {
  std::atomic<int> opened = 0, closed = 0, failed = 0, rewards = 0;
  FullScreenHandlers Handlers() {
    FullScreenHandlers h;
    h.onOpened = [this] { ++opened; };
    h.onClosed = [this] { ++closed; };
    h.onFailedToShow = [this](const AdError&) { ++failed; };
    return h;
  }
};

TEST_F(LocalAdNetworkTest, ShownAdOpensClosesAndShowsOnlyOnce) {
  Start();
  auto ad = LoadNow(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  EventCounts events;
  ad->SetHandlers(events.Handlers());
  ad->Show();
  // The shown state changes within the call itself, while the opened event is checked a frame
  // later.
  EXPECT_TRUE(network->adShown());
  EXPECT_FALSE(ad->CanShowAd());
  Frames(1);
  EXPECT_EQ(events.opened, 1);
  ASSERT_TRUE(network->CloseShownAd());
  EXPECT_FALSE(network->adShown());
  Frames(1);
  EXPECT_EQ(events.closed, 1);

  // A used ad reports a failed show instead of doing nothing, and the opened count stays at 1.
  ad->Show();
  Frames(1);
  EXPECT_EQ(events.failed, 1);
  EXPECT_EQ(events.opened, 1);
}

TEST_F(LocalAdNetworkTest, RewardIsEarnedOnlyByWatchingUntilTheCloseButton) {
  Start();
  for (const double watched : {1.0, 3.5}) {
    SCOPED_TRACE(watched);
    auto ad = LoadNow(AdFormat::Rewarded);
    ASSERT_TRUE(ad);
    EventCounts events;
    ad->SetHandlers(events.Handlers());
    ad->Show([&] { ++events.rewards; });
    Seconds(watched);
    network->CloseShownAd();
    Frames(1);
    // Closing after 1 second comes before the 3 second delay and earns nothing; closing after 3.5
    // earns one reward. The closed event comes in both cases.
    EXPECT_EQ(events.rewards, watched >= options.closeDelay ? 1 : 0);
    EXPECT_EQ(events.closed, 1);
  }
}

TEST_F(LocalAdNetworkTest, FailedShowAndDestroyWhileShownSendNoClose) {
  options.showFailure = 1;
  Start();
  auto failing = LoadNow(AdFormat::AppOpen);
  EventCounts failEvents;
  failing->SetHandlers(failEvents.Handlers());
  failing->Show();
  Frames(1);
  EXPECT_EQ(failEvents.failed, 1);
  EXPECT_FALSE(network->adShown());

  // Changed on the installed network, so the next show succeeds without a second install.
  network->options().showFailure = 0;
  auto destroyed = LoadNow(AdFormat::Interstitial);
  EventCounts events;
  destroyed->SetHandlers(events.Handlers());
  destroyed->Show();
  Frames(1);
  destroyed->Destroy();
  EXPECT_FALSE(network->adShown());
  EXPECT_FALSE(network->CloseShownAd());
  // A full second gives a late close event time to arrive before the count is checked.
  Seconds(1);
  EXPECT_EQ(events.closed, 0);
}

TEST_F(LocalAdNetworkTest, SettingsOutOfRangeKeepTheirDefaults) {
  const auto settings = nlohmann::json::parse(R"({"network": {
      "fill": {"banner": 0.25, "interstitial": 7},
      "loadLatency": {"appOpen": 0.2},
      "closeDelay": -1}})");
  ::testing::internal::CaptureStderr();
  const LocalAdOptions o = LocalAdOptions::FromSettings(settings);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_DOUBLE_EQ(o.fill[static_cast<int>(AdFormat::Banner)], 0.25);
  // The bad fill of 7 falls back to 1 without affecting the valid banner value beside it, and each
  // rejected setting is reported by its path.
  EXPECT_DOUBLE_EQ(o.fill[static_cast<int>(AdFormat::Interstitial)], 1);
  EXPECT_DOUBLE_EQ(o.loadLatency[static_cast<int>(AdFormat::AppOpen)], 0.2);
  EXPECT_DOUBLE_EQ(o.closeDelay, LocalAdOptions{}.closeDelay);
  EXPECT_NE(err.find("ads: network/fill/interstitial"), std::string::npos);
  EXPECT_NE(err.find("ads: network/closeDelay"), std::string::npos);
}

// The overlay is kept across loads, so it outlives a network replaced by a second Install: its
// close button must let go of the old network rather than call into freed memory.
TEST_F(LocalAdNetworkTest, ASecondInstallLeavesTheOldOverlaysCloseButtonUnwired) {
  // Without the templates nothing is drawn, and there would be no close button to find.
  test::ProvideShippedTemplates(engine);
  Start();
  auto ad = LoadNow(AdFormat::Interstitial);
  ASSERT_TRUE(ad);
  ad->Show();
  Frames(1);
  Button* button = test::ButtonAt(engine, "[AdOverlay]/card/btn_close");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->OnClick.HasHandlers());

  // A weak pointer watches the old network without keeping it alive. It must expire even though
  // the test still holds the ad loaded from it.
  const std::weak_ptr<LocalAdNetwork> old = network;
  Start();
  ASSERT_TRUE(old.expired());
  EXPECT_FALSE(button->OnClick.HasHandlers());
  button->OnClick.Raise();  // nothing to reach: the old network is gone
  EXPECT_FALSE(network->adShown());
}

}  // namespace
}  // namespace engine
