// The local ad network: a stand-in for the mobile ads SDK that needs no account and no network.
// Results and events come on its own worker thread (SdkWorker) after latencies on the engine's
// clock; shown ads are drawn by the engine above everything else:
//   "[AdOverlay]"  a full-screen card; "card/btn_close" appears after a short countdown
//   "[AdBanner]"   a strip below the game's canvas, which the UiSystem makes room for
// Fill, latencies and show failures come from assets/Settings/ads.json ("network"); the unit
// "unused" never fills. Drawing needs the Resources service; without it (tests) ads still
// load, show and close (CloseShownAd), only nothing is drawn.
//
// Install it (or provide it as the AdsSdk and add it at FrameStage::Input) and keep it for the
// engine's life: its frame stage moves the worker's clock and the countdown. Main thread, except
// where AdsSdk says callbacks come.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/connection.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/sdk/ads_sdk.h"
#include "engine/sdk/sdk_worker.h"

namespace engine {

class LocalFullScreenAd;
class LocalBannerView;

struct LocalAdOptions {
  // Indexed by AdFormat.
  std::array<double, 4> fill{1, 1, 1, 1};         // chance that a load fills, 0..1
  std::array<double, 4> loadLatency{1, 1, 1, 1};  // seconds
  double initLatency = 0.5;                       // seconds until Initialize completes
  double eventLatency = 0;                        // seconds from a show or a close to its event
  double showFailure = 0;                         // chance that a show fails, 0..1
  double closeDelay = 3;                          // seconds before the close button appears
  bool enabled = true;                            // false (--ads=off): nothing ever fills
  bool offline = false;                           // every load fails with a network error
  std::uint32_t seed = 1;

  // The "network" object of ads.json; what it lacks keeps the defaults above, and a bad value
  // logs one line ("ads: ...") and keeps its default.
  static LocalAdOptions FromSettings(const nlohmann::json& settings);
};

class LocalAdNetwork : public AdsSdk,
                       public FrameSystem,
                       public std::enable_shared_from_this<LocalAdNetwork> {
 public:
  // Hears what the network does, for the event log: ("shown", {"format": ...}), ...
  using Sink = std::function<void(const std::string& what, const nlohmann::json& data)>;

  static constexpr const char* kNeverFills = "unused";

  // `engine` must outlive the network.
  LocalAdNetwork(Engine& engine, LocalAdOptions options, Sink sink = {});
  ~LocalAdNetwork() override;

  // Provides a new network as the engine's AdsSdk (taking out one installed before) and adds
  // its frame stage.
  static std::shared_ptr<LocalAdNetwork> Install(Engine& engine, LocalAdOptions options,
                                                 Sink sink = {});

  void Initialize(std::function<void()> onComplete) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId,
                                           BannerPosition position) override;
  void Load(AdFormat format, const std::string& unitId, LoadCallback onLoaded) override;
  void SetMediationConsent(std::string_view key, bool value) override;

  // Frame stage: moves the worker's clock to the engine's real time (running what is due), then
  // the close countdown and the banner strip.
  void RunFrameStage(Engine& engine) override;

  // Closes the ad on screen as its close button does; false when none is shown.
  bool CloseShownAd();
  bool adShown() const { return static_cast<bool>(shown_.lock()); }
  // The consent metadata set so far; -1 when a key was never set.
  int mediationConsent(std::string_view key) const;
  LocalAdOptions& options() { return options_; }
  SdkWorker& worker() { return worker_; }

 private:
  friend class LocalFullScreenAd;
  friend class LocalBannerView;

  void Report(const std::string& what, nlohmann::json data);
  bool Roll(double chance);
  // Called by the ads, on the main thread.
  void ShowOverlay(const std::shared_ptr<LocalFullScreenAd>& ad);
  void HideOverlay(const LocalFullScreenAd* ad);
  void UpdateOverlay();
  void UpdateBanner();
  GameObject* KeptObject(Ref<GameObject>& slot, const char* templatePath);

  Engine& engine_;
  LocalAdOptions options_;
  Sink sink_;
  std::mt19937 random_;
  SdkWorker worker_;

  std::weak_ptr<LocalFullScreenAd> shown_;
  double shownAt_ = 0;
  bool rewardEarned_ = false;
  std::weak_ptr<LocalBannerView> banner_;
  Ref<GameObject> overlay_;
  // The overlay is kept across loads and may outlive this network (a second Install): its
  // close button reaches the network only while this lives.
  Connection overlayClose_;
  Ref<GameObject> bannerStrip_;

  mutable std::mutex consentMutex_;
  nlohmann::json consent_ = nlohmann::json::object();
};

}  // namespace engine
