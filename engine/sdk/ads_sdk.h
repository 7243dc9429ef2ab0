// The mobile ads SDK as the game sees it: initialisation, a banner view and three full-screen
// formats (interstitial, rewarded, app-open), their events, and the consent metadata of the
// network reached through mediation. engine/sdk/local_ad_network.h is the stand-in; a real SDK
// implements the same interfaces in its own backend.
//
// Threads: the calls are made on the main thread. Every callback (initialisation, load results,
// ad events, rewards) may arrive on another thread, so whoever receives one must hand it over to
// the main thread before game code runs. Handlers may be replaced or cleared at any time; one
// that was being called when it was cleared may still finish that call.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct AdError {
  int code = 0;
  std::string message;
};

// What an impression earned, in micros of the currency.
struct AdValue {
  long long micros = 0;
  std::string currency;
};

// Events of a banner view; unset handlers are skipped.
struct BannerHandlers {
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
  std::function<void()> onFullScreenOpened;
  std::function<void()> onFullScreenClosed;
};

// Events of a full-screen ad; unset handlers are skipped.
struct FullScreenHandlers {
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
  std::function<void()> onOpened;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onFailedToShow;
};

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
enum class BannerPosition { Top, Bottom };

class BannerView {
 public:
  virtual ~BannerView() = default;
  // Requests a fresh banner into this view; the result comes as onLoaded or onLoadFailed.
  virtual void Load() = 0;
  // Takes the banner off the screen; the view does nothing more afterwards.
  virtual void Destroy() = 0;
  virtual void SetHandlers(BannerHandlers handlers) = 0;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual AdFormat format() const = 0;
  // False once shown or destroyed: each loaded ad shows at most once.
  virtual bool CanShowAd() const = 0;
  // Shows the ad; the outcome comes as onOpened then onClosed, or onFailedToShow. `onReward`
  // (rewarded ads) is called when the user earned the reward.
  virtual void Show(std::function<void()> onReward = {}) = 0;
  // Releases the ad; one on screen is taken off without a close event.
  virtual void Destroy() = 0;
  virtual void SetHandlers(FullScreenHandlers handlers) = 0;
};

class AdsSdk {
 public:
  // Exactly one of the two is set.
  using LoadCallback =
      std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

  virtual ~AdsSdk() = default;

  // Starts the SDK; `onComplete` is called once when it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // A banner view for `unitId` as wide as the screen, anchored at `position`; nothing is
  // requested until Load.
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId,
                                                   BannerPosition position) = 0;
  // Loads an ad of `format` (not Banner) for `unitId`; `onLoaded` is called once.
  virtual void Load(AdFormat format, const std::string& unitId, LoadCallback onLoaded) = 0;
  // Consent metadata for the network reached through mediation ("gdpr.consent", ...).
  virtual void SetMediationConsent(std::string_view key, bool value) = 0;
};

}  // namespace engine
