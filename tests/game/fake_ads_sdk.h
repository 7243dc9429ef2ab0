// Scriptable stand-ins for the ads SDK and its consent module. Nothing happens on its own: the
// test completes each request and raises each event when it wants, on the thread it calls from.
// With answerAtOnce the ads SDK initialises and fills every load inside the call instead.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/ads_sdk.h"
#include "engine/sdk/consent_sdk.h"

namespace game::testing {

// An ad that shows once: after Show or Destroy, CanShowAd stays false, since no method here resets
// either flag. Show raises no event; the test follows it with the calls below.
class FakeAd : public engine::FullScreenAd {
 public:
  explicit FakeAd(engine::AdFormat format) : format_(format) {}

  engine::AdFormat format() const override { return format_; }
  bool CanShowAd() const override { return !shown && !destroyed; }
  void Show(std::function<void()> onReward) override {
    shown = true;
    ++showCalls;
    reward = std::move(onReward);
  }
  void Destroy() override {
    destroyed = true;
    // Empty handlers silence later Open, Close and FailToShow calls. The reward callback is
    // separate and stays.
    SetHandlers({});
  }
  void SetHandlers(engine::FullScreenHandlers h) override {
    std::lock_guard lock(mutex_);
    handlers_ = std::move(h);
  }

  // The SDK's side of a show, from whichever thread calls them.
  void Open() { Emit(&engine::FullScreenHandlers::onOpened); }
  void Close() { Emit(&engine::FullScreenHandlers::onClosed); }
  void FailToShow() { Emit(&engine::FullScreenHandlers::onFailedToShow, engine::AdError{1, "x"}); }
  void EarnReward() {
    if (reward) reward();
  }

  bool shown = false;
  bool destroyed = false;
  int showCalls = 0;
  std::function<void()> reward;

 private:
  // The member pointer picks the handler, so one body serves events with and without an argument.
  // The handler is copied under the lock but called after it is released: a handler that calls
  // Destroy or SetHandlers on this ad would otherwise deadlock on the mutex.
  template <class Fn, class... Args>
  void Emit(Fn engine::FullScreenHandlers::*member, Args... args) {
    Fn fn;
    {
      std::lock_guard lock(mutex_);
      fn = handlers_.*member;
    }
    if (fn) fn(args...);
  }

  engine::AdFormat format_;
  std::mutex mutex_;
  engine::FullScreenHandlers handlers_;
};

// Discards its handlers, so no banner event reaches the code under test; only loads and
// destruction are recorded.
class FakeBanner : public engine::BannerView {
 public:
  void Load() override { ++loads; }
  void Destroy() override { destroyed = true; }
  void SetHandlers(engine::BannerHandlers) override {}
  int loads = 0;
  bool destroyed = false;
};

// Load queues a request, and Fill or Fail later takes it off and runs its callback. Unlike the
// ad's handlers, the queue and counters have no lock, so calls from different threads must not
// overlap.
class FakeAdsSdk : public engine::AdsSdk {
 public:
  struct Request {
    engine::AdFormat format;
    std::string unitId;
    LoadCallback onLoaded;
  };

  void Initialize(std::function<void()> onComplete) override {
    ++initializeCalls;
    initComplete = std::move(onComplete);
    if (answerAtOnce) CompleteInit();
  }
  std::shared_ptr<engine::BannerView> CreateBanner(const std::string&,
                                                   engine::BannerPosition) override {
    banner = std::make_shared<FakeBanner>();
    return banner;
  }
  void Load(engine::AdFormat format, const std::string& unitId, LoadCallback onLoaded) override {
    requests.push_back({format, unitId, std::move(onLoaded)});
    ++loadCalls[format];
    // Comes after the push because Fill answers from the queue. It takes the oldest request of the
    // format: if one was already open, that one is answered and the new one stays queued.
    if (answerAtOnce) Fill(format);
  }
  void SetMediationConsent(std::string_view key, bool value) override {
    mediation[std::string(key)] = value;
  }

  void CompleteInit() {
    // Emptied before the call, so a second CompleteInit does nothing and a callback that
    // initialises again keeps its new callback.
    if (auto done = std::exchange(initComplete, nullptr)) done();
  }
  bool HasRequest(engine::AdFormat format) const {
    for (const auto& r : requests)
      if (r.format == format) return true;
    return false;
  }
  // Answers the oldest open request of `format` with a fresh ad (nullptr when none is open).
  std::shared_ptr<FakeAd> Fill(engine::AdFormat format) {
    auto request = Take(format);
    if (!request) return nullptr;
    auto ad = std::make_shared<FakeAd>(format);
    // Stored before the callback runs, so the ad stays alive for the test even if the receiver
    // drops it.
    ads.push_back(ad);
    request->onLoaded(ad, std::nullopt);
    return ad;
  }
  // Answers it with an error; false when none is open.
  bool Fail(engine::AdFormat format) {
    auto request = Take(format);
    if (!request) return false;
    request->onLoaded(nullptr, engine::AdError{3, "no fill"});
    return true;
  }

  bool answerAtOnce = false;
  int initializeCalls = 0;
  std::function<void()> initComplete;
  // Holds open requests only, while loadCalls also counts those already answered.
  std::vector<Request> requests;
  std::map<engine::AdFormat, int> loadCalls;
  std::vector<std::shared_ptr<FakeAd>> ads;
  std::shared_ptr<FakeBanner> banner;
  std::map<std::string, bool> mediation;

 private:
  // Removes the request before its callback runs, so a callback may call Load again and grow the
  // vector. With AppOpen, Interstitial, AppOpen queued, taking AppOpen leaves Interstitial,
  // AppOpen.
  std::optional<Request> Take(engine::AdFormat format) {
    for (auto it = requests.begin(); it != requests.end(); ++it) {
      if (it->format != format) continue;
      Request r = std::move(*it);
      requests.erase(it);
      return r;
    }
    return std::nullopt;
  }
};

// Keeps one pending callback per step, so a repeated request replaces an unfinished one, whose
// callback then never runs.
class FakeConsent : public engine::ConsentSdk {
 public:
  void RequestConsentInfoUpdate(const engine::ConsentRequestParameters& p,
                                Completion onDone) override {
    ++updates;
    underAge = p.tagForUnderAgeOfConsent;
    pendingUpdate = std::move(onDone);
  }
  engine::ConsentStatus consentStatus() const override { return status; }
  bool IsConsentFormAvailable() const override { return formAvailable; }
  void LoadAndShowConsentFormIfRequired(Completion onDone) override {
    ++formsShown;
    pendingForm = std::move(onDone);
  }
  bool userConsented() const override { return consented; }

  // The module's side, from whichever thread calls them.
  void FinishUpdate(engine::ConsentStatus next, std::optional<engine::ConsentError> error = {}) {
    // A failed update keeps the previous status; the callback still runs and receives the error.
    if (!error) status = next;
    if (auto done = std::exchange(pendingUpdate, nullptr)) done(error);
  }
  void DismissForm(engine::ConsentStatus next, bool consent,
                   std::optional<engine::ConsentError> error = {}) {
    // Set before the callback so that it reads the new values, and set even when an error is
    // passed, unlike in FinishUpdate.
    status = next;
    consented = consent;
    if (auto done = std::exchange(pendingForm, nullptr)) done(error);
  }

  engine::ConsentStatus status = engine::ConsentStatus::Unknown;
  bool formAvailable = true;
  bool consented = false;
  // Starts true, so a false value shows that a request passed false.
  bool underAge = true;
  int updates = 0;
  int formsShown = 0;
  Completion pendingUpdate;
  Completion pendingForm;
};

}  // namespace game::testing
