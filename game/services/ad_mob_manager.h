// The ad manager: the bottom banner, interstitials, rewarded ads and app-open ads. A component
// on the kept object "[AdMobManager]".
//
// Loads are chained: an app-open ad once the SDK is ready, then an interstitial and a rewarded
// ad after each app-open load; a failed interstitial load is retried with doubling delays. The
// SDK calls back on its own threads: its handlers only set hand-over flags or queue work, and
// the per-frame check does that work and runs every follow-up of game code on the main thread.
// Time away and the cooldown are measured on the MonotonicClock service (the engine's real time
// without one).
//
// Main thread, except the SDK handlers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"
#include "engine/sdk/ads_sdk.h"

namespace game {

class AdMobManager : public engine::Component {
 public:
  static constexpr double MIN_BACKGROUND_TIME = 30;  // seconds away before an app-open ad
  static constexpr double COOLDOWN_TIME = 5;         // seconds since the last full-screen close
  static constexpr int MAX_RETRY_COUNT = 10;

  static AdMobManager& GetInstance();

  // Starts the SDK; `callback` runs once it is ready, on the main thread a frame later. Without
  // a network it also runs at once, before Init returns (so twice in all); without an ads SDK
  // at all it runs at once only.
  void Init(std::function<void()> callback);
  // Ads off for the rest of the run: every ad is destroyed and nothing loads or shows again.
  // The launch option --ads=off calls it before start-up.
  void Disable();
  // False once Disable ran: no ad will come, so nobody need wait for one.
  bool IsEnabled() const { return _isEnable; }

  // Creates the bottom banner if needed and requests a fresh one into it.
  void LoadBanner();
  void DestroyBanner();

  // Shows the held ad; true when it was shown.
  bool ShowInterstitialAd();
  bool ShowRewardedAd();
  bool ShowOpeningAd();
  // Shows with a follow-up. The interstitial's and the app-open ad's run after the ad closed
  // (or failed to show) on a later frame; the rewarded one when a reward was earned. Each also
  // runs before the call returns when no ad could be shown.
  void ShowInterstitialAd(std::function<void()> onAdClosed);
  void ShowRewardedAd(std::function<void()> onRewardEarned);
  void ShowOpeningAd(std::function<void()> onAdClosed);

  // An app-open ad is held and the SDK says it can be shown (whether ads are on or not).
  bool IsOpeningAdReady() const;

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  // What the SDK's threads and the main thread share. The SDK's handlers hold it weakly, so a
  // late callback after the manager is gone does nothing.
  struct Shared {
    // Hand-over flags: set by the SDK side, read and cleared by the per-frame check.
    std::atomic<bool> isRewardEarned{false};
    std::atomic<bool> isInterstitialAdClosed{false};
    std::atomic<bool> isOpeningAdClosed{false};
    std::atomic<bool> isInitialized{false};
    std::atomic<bool> isShowingInterstitial{false};
    std::atomic<bool> isShowingRewarded{false};
    std::atomic<bool> isShowingOpening{false};
    // Main-thread work queued by the handlers (load results, reloads); the lock is held only
    // to add or take.
    std::mutex mutex;
    std::vector<std::function<void(AdMobManager&)>> work;

    void Post(std::function<void(AdMobManager&)> fn);
  };
  using SharedRef = std::weak_ptr<Shared>;

  engine::AdsSdk* Sdk() const;
  double Now() const;
  bool IsAdCooldownPassed(double lastAdClosedTime, double cooldownTime) const;
  void OnApplicationFocusChanged(bool hasFocus);
  void RunHandOver();

  void InitBannerView();
  void LoadInterstitialAd();
  engine::Task<> FirstLoadInterstitialAdAsync();
  engine::Task<> LoadInterstitialAdAsync();
  void LoadRewardedAd();
  void LoadOpeningAd();
  void DestroyInterstitial();
  void DestroyRewarded();
  void DestroyOpening();

  // Asks the SDK for an ad; the result (nullptr on failure) reaches `onLoaded` on the main thread.
  void RequestAd(engine::AdFormat format, const std::string& unitId,
                 void (AdMobManager::*onLoaded)(std::shared_ptr<engine::FullScreenAd>));
  // Holds a loaded `ad` in `slot` (destroying the one there); false when there is none to hold.
  bool Adopt(std::shared_ptr<engine::FullScreenAd>& slot, std::shared_ptr<engine::FullScreenAd> ad);
  // Load results and full-screen events, on the main thread.
  void OnOpeningAdLoaded(std::shared_ptr<engine::FullScreenAd> ad);
  void OnInterstitialAdLoaded(std::shared_ptr<engine::FullScreenAd> ad);
  void OnRewardedAdLoaded(std::shared_ptr<engine::FullScreenAd> ad);
  void OnInterstitialAdFinished(bool closed);
  void OnRewardedAdFinished(bool closed);
  void OnOpeningAdFinished(bool closed);

  // The event wiring: SDK handlers that only touch Shared.
  using ShowingFlag = std::atomic<bool> Shared::*;
  // `showing` follows the ad on screen; a close or a failed show queues `finished(closed)` for
  // the main thread and raises `closedFlag` (when given) to hand the follow-up over.
  engine::FullScreenHandlers FullScreenEvents(ShowingFlag showing, ShowingFlag closedFlag,
                                              void (AdMobManager::*finished)(bool));
  void InitBannerEvent();
  void RemoveBannerEvent();
  void InitInterstitialEvent();
  void RemoveInterstitialEvent();
  void InitRewardedEvent();
  void RemoveRewardedEvent();
  void InitOpeningEvent();
  void RemoveOpeningEvent();

  static engine::Ref<AdMobManager> instance;

  std::string id_banner;
  std::string id_interstitial;
  std::string id_reward;
  std::string id_opening;

  std::shared_ptr<engine::BannerView> _bannerView;
  std::shared_ptr<engine::FullScreenAd> _interstitialAd;
  std::shared_ptr<engine::FullScreenAd> _rewardedAd;
  std::shared_ptr<engine::FullScreenAd> _openingAd;

  bool _isInit = false;
  bool _isEnable = true;
  std::function<void()> _onInterstitialAdCallback;
  std::function<void()> _onRewardCallback;
  std::function<void()> _onOpeningAdCallback;
  std::function<void()> _initCallback;

  bool _wasInBackground = false;
  double _backgroundTime = 0;  // monotonic seconds
  double _lastClosedTime = 0;  // monotonic seconds
  int _retryCount = 0;
  bool _isAdLoading = false;
  // From the show until its close or failure is handed over: a load now would destroy the ad
  // on screen, so it waits for the close.
  bool _isInterstitialOnScreen = false;
  bool _isInterstitialLoadWaiting = false;

  std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
  engine::CancellationSource _cancel;
  engine::Connections _connections;  // the focus handler OnActivated adds
};

}  // namespace game
