/*
 * Loads, shows and destroys the game's ads and runs the follow-ups that callers attach to them.
 * Init starts the SDK; once that is reported, RunHandOver allows loading and requests the app-open
 * ad, whose arrival starts the interstitial and rewarded loads. SDK handlers reach the manager
 * only through the Shared block, by raising a flag or posting work, and OnFrame drains both on the
 * main thread. A full-screen ad that ends leads to another load of its kind. Loads and shows
 * depend on _isInit, so Disable can also turn away results of requests already in flight.
 */
#include "game/services/ad_mob_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/monotonic_clock.h"
#include "engine/net/link_opener.h"
#include "game/app/build_settings.h"
#include "game/app/kept_instance.h"

namespace game {

using engine::AdFormat;
using engine::FullScreenAd;

engine::Ref<AdMobManager> AdMobManager::instance;

namespace {

// Unsubscribes the ad's handlers, destroys it through the SDK and forgets it.
template <class Ad>
void Release(std::shared_ptr<Ad>& ad) {
  if (!ad) return;
  // Handlers go first, so nothing that Destroy sets off can reach the manager as a close or a
  // failed show.
  ad->SetHandlers({});
  ad->Destroy();
  ad = nullptr;
}

}  // namespace

void AdMobManager::Shared::Post(std::function<void(AdMobManager&)> fn) {
  std::lock_guard lock(mutex);
  work.push_back(std::move(fn));
}

AdMobManager& AdMobManager::GetInstance() {
  return KeptInstance(instance, "[AdMobManager]");
}

void AdMobManager::OnCreated() {
  if (!KeepAsOnlyInstance(*this, instance)) return;
  const BuildSettings& settings = BuildSettings::Current();
  id_banner = settings.adBanner;
  id_interstitial = settings.adInterstitial;
  id_reward = settings.adReward.empty() ? "unused" : settings.adReward;
  id_opening = settings.adOpening;
}

void AdMobManager::OnActivated() {
  _connections.Add(engine().OnFocusChanged.Add(this, &AdMobManager::OnApplicationFocusChanged));
}

void AdMobManager::OnDeactivated() {
  _connections.Clear();
}

void AdMobManager::OnDestroyed() {
  // Cancels the wait used by both delayed interstitial loads, which would otherwise go on to use a
  // manager that is gone.
  _cancel.Cancel();
  RemoveBannerEvent();
  RemoveInterstitialEvent();
  RemoveRewardedEvent();
  RemoveOpeningEvent();
}

engine::AdsSdk* AdMobManager::Sdk() const {
  return engine().Service<engine::AdsSdk>();
}

double AdMobManager::Now() const {
  // Times are only compared with other results of this method, since the two sources need not
  // share a starting point.
  if (auto* clock = engine().Service<engine::MonotonicClock>()) return clock->Now();
  return engine().time().realTime;
}

bool AdMobManager::IsAdCooldownPassed(double lastAdClosedTime, double cooldownTime) const {
  return Now() - lastAdClosedTime >= cooldownTime;
}

// --- Init ---

void AdMobManager::Init(std::function<void()> callback) {
  _initCallback = callback;
  // Starts the cooldown as if an ad had just closed: a return within five seconds of Init shows no
  // app-open ad.
  _lastClosedTime = Now();
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) {
    // Nothing will ever complete: the caller must not wait for it.
    _initCallback = nullptr;
    if (callback) callback();
    return;
  }
  sdk->Initialize([shared = SharedRef(_shared)] {
    if (auto s = shared.lock()) s->isInitialized = true;
  });
  if (callback && !engine::IsNetworkAvailable(engine())) callback();
}

void AdMobManager::Disable() {
  // With both flags down, a start-up that completes later leaves _isInit false, a load still in
  // flight is destroyed by Adopt, and a delayed interstitial load wakes up and returns.
  _isEnable = false;
  _isInit = false;
  DestroyBanner();
  DestroyInterstitial();
  DestroyRewarded();
  DestroyOpening();
}

// --- The per-frame check ---

void AdMobManager::OnFrame() {
  RunHandOver();
}

void AdMobManager::RunHandOver() {
  std::vector<std::function<void(AdMobManager&)>> work;
  {
    // The queue is taken in one swap and run after the lock is released, so a handler need not
    // wait for the work to finish. Whatever is posted meanwhile runs on a later frame.
    std::lock_guard lock(_shared->mutex);
    work.swap(_shared->work);
  }
  for (auto& fn : work)
    fn(*this);

  // Each flag is cleared before its follow-up runs, and the follow-up field after it returns,
  // so a follow-up that starts another show keeps the new callback only if it set one.
  if (_shared->isRewardEarned.exchange(false)) {
    // The callback leaves the field before it is called, so it can show another rewarded ad and
    // store a new callback without losing it. The two blocks below work the same way.
    auto callback = std::move(_onRewardCallback);
    _onRewardCallback = nullptr;
    if (callback) callback();
  }
  if (_shared->isInterstitialAdClosed.exchange(false)) {
    auto callback = std::move(_onInterstitialAdCallback);
    _onInterstitialAdCallback = nullptr;
    if (callback) callback();
  }
  if (_shared->isOpeningAdClosed.exchange(false)) {
    auto callback = std::move(_onOpeningAdCallback);
    _onOpeningAdCallback = nullptr;
    if (callback) callback();
  }
  if (_shared->isInitialized.exchange(false)) {
    // A Disable that came first stays in force.
    _isInit = _isEnable;
    // Must come after _isInit is set, because LoadOpeningAd returns at once while it is false.
    // That happens here after a Disable, yet the start-up callback still runs.
    LoadOpeningAd();
    auto callback = std::move(_initCallback);
    _initCallback = nullptr;
    if (callback) callback();
  }
}

// --- Loads ---

void AdMobManager::RequestAd(AdFormat format, const std::string& unitId,
                             void (AdMobManager::*onLoaded)(std::shared_ptr<FullScreenAd>)) {
  // Callers check Sdk() first, as it is used here without a test. The result may arrive on an SDK
  // thread, so it is posted together with the member function that takes it, and RunHandOver makes
  // the call. An error counts as no ad, even if one was passed along.
  Sdk()->Load(format, unitId,
              [shared = SharedRef(_shared), onLoaded](std::shared_ptr<FullScreenAd> ad,
                                                      std::optional<engine::AdError> error) {
                auto s = shared.lock();
                if (!s) return;
                if (error) ad = nullptr;
                s->Post([ad, onLoaded](AdMobManager& m) { (m.*onLoaded)(ad); });
              });
}

bool AdMobManager::Adopt(std::shared_ptr<FullScreenAd>& slot, std::shared_ptr<FullScreenAd> ad) {
  if (!ad) return false;
  if (!_isInit) {
    // Disabled while it loaded.
    ad->Destroy();
    return false;
  }
  // The slot is emptied only when there is a new ad to keep, so a failed or unwanted result leaves
  // the held one alone.
  Release(slot);
  slot = std::move(ad);
  return true;
}

void AdMobManager::LoadOpeningAd() {
  if (!_isInit || !Sdk()) return;
  // The held ad goes before the request is sent, so no app-open ad can be shown until the new one
  // arrives.
  DestroyOpening();
  RequestAd(AdFormat::AppOpen, id_opening, &AdMobManager::OnOpeningAdLoaded);
}

// A failed app-open load is not retried.
void AdMobManager::OnOpeningAdLoaded(std::shared_ptr<FullScreenAd> ad) {
  // Each app-open ad that is adopted, reloads included, also renews the interstitial and rewarded
  // ads. Without one, neither load is started from here.
  if (!Adopt(_openingAd, std::move(ad))) return;
  InitOpeningEvent();
  LoadInterstitialAd();
  LoadRewardedAd();
}

void AdMobManager::LoadRewardedAd() {
  if (!_isInit || !Sdk()) return;
  DestroyRewarded();
  RequestAd(AdFormat::Rewarded, id_reward, &AdMobManager::OnRewardedAdLoaded);
}

void AdMobManager::OnRewardedAdLoaded(std::shared_ptr<FullScreenAd> ad) {
  if (Adopt(_rewardedAd, std::move(ad))) InitRewardedEvent();
}

void AdMobManager::LoadInterstitialAd() {
  // _isAdLoading allows one interstitial request at a time, as the app-open chain, the retry and
  // the delayed reload can all arrive here.
  if (!_isInit || _isAdLoading || !Sdk()) return;
  // The first flag covers the stretch from the Show call until the end is handed over on the main
  // thread; the second follows the SDK's own events.
  if (_isInterstitialOnScreen || _shared->isShowingInterstitial) {
    // Loading destroys the held ad, which is the one on screen: its close would never come.
    _isInterstitialLoadWaiting = true;
    return;
  }
  _isAdLoading = true;
  DestroyInterstitial();
  RequestAd(AdFormat::Interstitial, id_interstitial, &AdMobManager::OnInterstitialAdLoaded);
}

void AdMobManager::OnInterstitialAdLoaded(std::shared_ptr<FullScreenAd> ad) {
  // Lowered before any return, or every later interstitial load would be turned away.
  _isAdLoading = false;
  // Tested ahead of Adopt, whose false also covers an ad dropped after Disable; only a failed load
  // should be counted and retried.
  if (!ad) {
    ++_retryCount;
    engine().tasks().Forget(LoadInterstitialAdAsync());
    return;
  }
  if (!Adopt(_interstitialAd, std::move(ad))) return;
  _retryCount = 0;
  InitInterstitialEvent();
}

engine::Task<> AdMobManager::LoadInterstitialAdAsync() {
  // The count is of failures in a row. The first five wait 2, 4, 8, 16 and 32 seconds, the sixth
  // to ninth 60 (2^6 = 64 is capped), and the tenth ends the retries.
  if (_retryCount >= MAX_RETRY_COUNT) co_return;
  const double wait = std::min(std::pow(2.0, _retryCount), 60.0);
  co_await engine::Delay(static_cast<float>(wait), _cancel.Token());
  LoadInterstitialAd();
}

engine::Task<> AdMobManager::FirstLoadInterstitialAdAsync() {
  // The pause before reloading when no load was waiting. LoadInterstitialAd checks the state
  // afresh afterwards, as ads may have been disabled meanwhile.
  co_await engine::Delay(30, _cancel.Token());
  LoadInterstitialAd();
}

// --- Destroys ---

void AdMobManager::DestroyInterstitial() {
  Release(_interstitialAd);
}

void AdMobManager::DestroyRewarded() {
  Release(_rewardedAd);
}

void AdMobManager::DestroyOpening() {
  Release(_openingAd);
}

void AdMobManager::DestroyBanner() {
  Release(_bannerView);
}

// --- Banner ---

void AdMobManager::LoadBanner() {
  if (!_isEnable || !_isInit || !Sdk()) return;
  if (!_bannerView) InitBannerView();
  // The view is kept and reused for later requests; this test covers a creation that gave nothing.
  if (_bannerView) _bannerView->Load();
}

void AdMobManager::InitBannerView() {
  DestroyBanner();
  _bannerView = Sdk()->CreateBanner(id_banner, engine::BannerPosition::Bottom);
  InitBannerEvent();
}

// --- Shows ---

namespace {

bool CanShow(bool enabled, bool init, const std::shared_ptr<FullScreenAd>& ad) {
  return enabled && init && ad && ad->CanShowAd();
}

}  // namespace

bool AdMobManager::ShowInterstitialAd() {
  if (!CanShow(_isEnable, _isInit, _interstitialAd)) return false;
  // Raised before Show, because the SDK's opened event may come later on another thread, and a
  // load in between would destroy this ad.
  _isInterstitialOnScreen = true;
  _interstitialAd->Show();
  return true;
}

bool AdMobManager::ShowRewardedAd() {
  if (!CanShow(_isEnable, _isInit, _rewardedAd)) return false;
  _rewardedAd->Show([shared = SharedRef(_shared)] {
    if (auto s = shared.lock()) s->isRewardEarned = true;
  });
  return true;
}

bool AdMobManager::ShowOpeningAd() {
  if (!CanShow(_isEnable, _isInit, _openingAd)) return false;
  _openingAd->Show();
  return true;
}

void AdMobManager::ShowInterstitialAd(std::function<void()> onAdClosed) {
  _onInterstitialAdCallback = onAdClosed;
  if (ShowInterstitialAd()) return;
  // Cleared before the direct call, so RunHandOver cannot run the same follow-up again and a
  // callback that the follow-up itself stores survives.
  _onInterstitialAdCallback = nullptr;
  if (onAdClosed) onAdClosed();
}

void AdMobManager::ShowRewardedAd(std::function<void()> onRewardEarned) {
  _onRewardCallback = onRewardEarned;
  if (ShowRewardedAd()) return;
  _onRewardCallback = nullptr;
  if (onRewardEarned) onRewardEarned();
}

void AdMobManager::ShowOpeningAd(std::function<void()> onAdClosed) {
  _onOpeningAdCallback = onAdClosed;
  if (ShowOpeningAd()) return;
  _onOpeningAdCallback = nullptr;
  if (onAdClosed) onAdClosed();
}

bool AdMobManager::IsOpeningAdReady() const {
  return _openingAd && _openingAd->CanShowAd();
}

// --- Full-screen outcomes, handed over to the main thread ---

void AdMobManager::OnInterstitialAdFinished(bool closed) {
  // Lowered before the load below, which would otherwise put itself off again.
  _isInterstitialOnScreen = false;
  if (closed) _lastClosedTime = Now();
  if (_isInterstitialLoadWaiting) {
    _isInterstitialLoadWaiting = false;
    LoadInterstitialAd();
  } else {
    engine().tasks().Forget(FirstLoadInterstitialAdAsync());
  }
}

void AdMobManager::OnRewardedAdFinished(bool closed) {
  // A rewarded show that failed restarts the cooldown too, as a closed one does.
  _lastClosedTime = Now();
  // A failed show drops its callback, so that a later reward cannot run it. After a close it
  // stays, as the reward is reported separately and its flag may not have been handled yet.
  if (!closed) _onRewardCallback = nullptr;
  LoadRewardedAd();
}

void AdMobManager::OnOpeningAdFinished(bool) {
  LoadOpeningAd();
}

// --- Event wiring ---

void AdMobManager::InitBannerEvent() {
  // Banner events change nothing.
  if (_bannerView) _bannerView->SetHandlers({});
}

void AdMobManager::RemoveBannerEvent() {
  if (_bannerView) _bannerView->SetHandlers({});
}

// One set of handlers serves all three full-screen kinds: the member pointers pick which flags of
// Shared to change and which method finishes the show on the main thread.
engine::FullScreenHandlers AdMobManager::FullScreenEvents(ShowingFlag showing,
                                                          ShowingFlag closedFlag,
                                                          void (AdMobManager::*finished)(bool)) {
  // Held weakly, so handlers kept by an ad do not keep Shared alive; once it has expired, their
  // events are dropped.
  const SharedRef shared = _shared;
  engine::FullScreenHandlers h;
  h.onOpened = [shared, showing] {
    if (auto s = shared.lock()) (*s).*showing = true;
  };
  auto ended = [shared, showing, closedFlag, finished](bool closed) {
    auto s = shared.lock();
    if (!s) return;
    (*s).*showing = false;
    s->Post([finished, closed](AdMobManager& m) { (m.*finished)(closed); });
    if (closedFlag) (*s).*closedFlag = true;
  };
  h.onClosed = [ended] { ended(true); };
  // A failed show hands the caller's follow-up over as a close does: left waiting, a button that
  // shows an ad before it moves on would do nothing at all.
  h.onFailedToShow = [ended](const engine::AdError&) { ended(false); };
  return h;
}

void AdMobManager::InitInterstitialEvent() {
  if (_interstitialAd)
    _interstitialAd->SetHandlers(FullScreenEvents(&Shared::isShowingInterstitial,
                                                  &Shared::isInterstitialAdClosed,
                                                  &AdMobManager::OnInterstitialAdFinished));
}

// Detaches the handlers but keeps the ad, unlike Release.
void AdMobManager::RemoveInterstitialEvent() {
  if (_interstitialAd) _interstitialAd->SetHandlers({});
}

// A reward is handed over by its own callback; a close has no follow-up.
void AdMobManager::InitRewardedEvent() {
  if (_rewardedAd)
    _rewardedAd->SetHandlers(
        FullScreenEvents(&Shared::isShowingRewarded, nullptr, &AdMobManager::OnRewardedAdFinished));
}

void AdMobManager::RemoveRewardedEvent() {
  if (_rewardedAd) _rewardedAd->SetHandlers({});
}

void AdMobManager::InitOpeningEvent() {
  if (_openingAd)
    _openingAd->SetHandlers(FullScreenEvents(&Shared::isShowingOpening, &Shared::isOpeningAdClosed,
                                             &AdMobManager::OnOpeningAdFinished));
}

void AdMobManager::RemoveOpeningEvent() {
  if (_openingAd) _openingAd->SetHandlers({});
}

// --- Return from the background ---

void AdMobManager::OnApplicationFocusChanged(bool hasFocus) {
  // A full-screen ad takes the focus itself; that is not time away.
  if (_shared->isShowingInterstitial || _shared->isShowingRewarded || _shared->isShowingOpening)
    return;
  if (!hasFocus) {
    _wasInBackground = true;
    _backgroundTime = Now();
    return;
  }
  engine().time().targetFrameRate = 60;
  // Focus can return without a recorded loss, for example after an ad that took it, and then there
  // is no time away to measure.
  if (!_wasInBackground) return;
  _wasInBackground = false;
  // Leaving at 100 and returning at 130, with the last close at 98, passes both limits (32 >= 5
  // and 30 >= 30); returning at 129 does not. With no ad ready, the show simply returns false.
  if (IsAdCooldownPassed(_lastClosedTime, COOLDOWN_TIME) &&
      Now() - _backgroundTime >= MIN_BACKGROUND_TIME)
    ShowOpeningAd();
}

}  // namespace game
