/*
 * Decides the outcome of a load or show at once on the main thread, then posts its callback to the
 * worker with a latency. The ads hold the network weakly, and the network holds the shown ad and
 * the latest banner weakly, so neither side keeps the other alive; posted work holds its ad
 * strongly until it has run. RunFrameStage has to run each frame: it moves the clock behind
 * latencies, countdown and banner, then updates what is drawn from shown_ and banner_.
 */
#include "engine/sdk/local_ad_network.h"

#include <cstdio>
#include <utility>

#include "engine/io/resources.h"
#include "engine/io/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_lookup.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Indexed by AdFormat's value, so the order must follow the enum. The strings are also settings
// keys, as in "network/fill/rewarded", so renaming one changes what FromSettings reads.
constexpr const char* kFormatNames[] = {"banner", "interstitial", "rewarded", "appOpen"};

const char* FormatName(AdFormat format) {
  return kFormatNames[static_cast<int>(format)];
}

double Bounded(const nlohmann::json& settings, const std::string& path, double low, double high,
               double fallback) {
  return GetSettingBounded(settings, path, low, high, fallback, "ads");
}

}  // namespace

// Leaves enabled, offline and seed at their defaults; the caller sets those.
LocalAdOptions LocalAdOptions::FromSettings(const nlohmann::json& settings) {
  LocalAdOptions o;
  constexpr double kLongest = 3600;
  for (int f = 0; f < 4; ++f) {
    const std::string name = kFormatNames[f];
    o.fill[f] = Bounded(settings, "network/fill/" + name, 0, 1, o.fill[f]);
    o.loadLatency[f] =
        Bounded(settings, "network/loadLatency/" + name, 0, kLongest, o.loadLatency[f]);
  }
  o.initLatency = Bounded(settings, "network/initLatency", 0, kLongest, o.initLatency);
  o.eventLatency = Bounded(settings, "network/eventLatency", 0, kLongest, o.eventLatency);
  o.showFailure = Bounded(settings, "network/showFailure", 0, 1, o.showFailure);
  o.closeDelay = Bounded(settings, "network/closeDelay", 0, 60, o.closeDelay);
  return o;
}

// --- Ads ---

// Handlers are guarded by one lock that is never held while a handler runs, so a handler may
// replace them, and the main thread may clear them while the worker delivers.
template <class Handlers>
class HandlerSlot {
 public:
  void Set(Handlers handlers) {
    std::lock_guard lock(mutex_);
    handlers_ = std::move(handlers);
  }
  template <class Fn, class... Args>
  void Emit(Fn Handlers::*member, Args&&... args) {
    // A Set made after this copy is taken does not stop the call, so what a handler captures has
    // to outlive a call already under way.
    Fn handler;
    {
      std::lock_guard lock(mutex_);
      handler = handlers_.*member;
    }
    if (handler) handler(std::forward<Args>(args)...);
  }

 private:
  std::mutex mutex_;
  Handlers handlers_;
};

class LocalFullScreenAd : public FullScreenAd,
                          public std::enable_shared_from_this<LocalFullScreenAd> {
 public:
  LocalFullScreenAd(std::weak_ptr<LocalAdNetwork> network, AdFormat format)
      : network_(std::move(network)), format_(format) {}

  AdFormat format() const override { return format_; }
  bool CanShowAd() const override { return !used_ && !destroyed_; }

  // Checks for a used or destroyed ad, then another ad on screen, then rolls for a failure; each
  // refusal is reported and posted as onFailedToShow. With the network gone, no event is sent at
  // all.
  void Show(std::function<void()> onReward) override {
    auto network = network_.lock();
    if (!network) return;
    if (!CanShowAd()) {
      Fail(*network, {1, "the ad was already shown"});
      return;
    }
    // Set before the remaining checks, so a show refused because of another ad or by the roll uses
    // this ad up too.
    used_ = true;
    if (network->adShown()) {
      Fail(*network, {2, "another ad is on screen"});
      return;
    }
    if (network->Roll(network->options_.showFailure)) {
      Fail(*network, {3, "the ad could not be shown"});
      return;
    }
    onReward_ = std::move(onReward);
    network->ShowOverlay(shared_from_this());
    Post(*network, [](LocalFullScreenAd& ad) {
      ad.handlers_.Emit(&FullScreenHandlers::onOpened);
      ad.handlers_.Emit(&FullScreenHandlers::onImpressionRecorded);
      ad.handlers_.Emit(&FullScreenHandlers::onPaid, AdValue{1000, "USD"});
    });
  }

  // Taking a shown ad down this way posts neither onClosed nor the reward. A reward that Closed
  // has already posted still runs, because the work item carries it.
  void Destroy() override {
    destroyed_ = true;
    handlers_.Set({});
    if (auto network = network_.lock()) network->HideOverlay(this);
  }

  void SetHandlers(FullScreenHandlers handlers) override { handlers_.Set(std::move(handlers)); }

  // The close button: main thread.
  void Closed(LocalAdNetwork& network, bool rewardEarned) {
    // The reward travels in the posted work and runs before onClosed, so a game that resumes on
    // onClosed already has it.
    std::function<void()> reward = rewardEarned ? std::move(onReward_) : nullptr;
    // Drops a reward that was not earned, and empties the moved-from function, whose state is
    // otherwise unspecified.
    onReward_ = nullptr;
    Post(network, [reward = std::move(reward)](LocalFullScreenAd& ad) {
      if (reward) reward();
      ad.handlers_.Emit(&FullScreenHandlers::onClosed);
    });
  }

 private:
  void Fail(LocalAdNetwork& network, AdError error) {
    network.Report("show_failed", {{"format", FormatName(format_)}, {"error", error.message}});
    Post(network, [error = std::move(error)](LocalFullScreenAd& ad) {
      ad.handlers_.Emit(&FullScreenHandlers::onFailedToShow, error);
    });
  }
  // Capturing self keeps the ad alive until the event has run, even if the game has dropped its
  // last pointer. It needs the ad to be owned by a shared_ptr.
  void Post(LocalAdNetwork& network, std::function<void(LocalFullScreenAd&)> event) {
    network.worker_.Post(network.options_.eventLatency,
                         [self = shared_from_this(), event = std::move(event)] { event(*self); });
  }

  std::weak_ptr<LocalAdNetwork> network_;
  AdFormat format_;
  // Main thread only.
  bool used_ = false;
  bool destroyed_ = false;
  std::function<void()> onReward_;
  HandlerSlot<FullScreenHandlers> handlers_;
};

class LocalBannerView : public BannerView, public std::enable_shared_from_this<LocalBannerView> {
 public:
  LocalBannerView(std::weak_ptr<LocalAdNetwork> network, std::string unitId)
      : network_(std::move(network)), unitId_(std::move(unitId)) {}

  void Load() override {
    auto network = network_.lock();
    if (!network || destroyed_) return;
    const double latency = network->options_.loadLatency[static_cast<int>(AdFormat::Banner)];
    filled_ = network->options_.enabled && !network->options_.offline &&
              unitId_ != LocalAdNetwork::kNeverFills &&
              network->Roll(network->options_.fill[static_cast<int>(AdFormat::Banner)]);
    // The strip and the event share one latency: loaded at clock 10 with latency 1, Visible turns
    // true at 11, when onLoaded is due as well.
    showAt_ = network->worker_.now() + latency;
    network->banner_ = shared_from_this();
    // The result is copied into the work, so the worker does not read filled_, which the main
    // thread changes on the next Load.
    network->worker_.Post(latency, [self = shared_from_this(), filled = filled_] {
      if (filled)
        self->handlers_.Emit(&BannerHandlers::onLoaded);
      else
        self->handlers_.Emit(&BannerHandlers::onLoadFailed, AdError{3, "no fill"});
    });
  }

  // The strip goes at the next UpdateBanner, when Visible returns false. A load event still queued
  // finds no handler.
  void Destroy() override {
    destroyed_ = true;
    handlers_.Set({});
  }

  void SetHandlers(BannerHandlers handlers) override { handlers_.Set(std::move(handlers)); }

  // Main thread.
  bool Visible(double now) const { return !destroyed_ && filled_ && now >= showAt_; }

 private:
  std::weak_ptr<LocalAdNetwork> network_;
  std::string unitId_;
  bool destroyed_ = false;
  bool filled_ = false;
  double showAt_ = 0;
  HandlerSlot<BannerHandlers> handlers_;
};

// --- The network ---

LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdOptions options, Sink sink)
    : engine_(engine), options_(options), sink_(std::move(sink)), random_(options.seed) {}

// Work on the worker touches only the ads and callbacks it holds, never the network, so the
// members may go in any order around the worker's join.
LocalAdNetwork::~LocalAdNetwork() = default;

std::shared_ptr<LocalAdNetwork> LocalAdNetwork::Install(Engine& engine, LocalAdOptions options,
                                                        Sink sink) {
  // A network installed before goes with its frame stage, which would otherwise dangle.
  if (auto* old = dynamic_cast<LocalAdNetwork*>(engine.Service<AdsSdk>()))
    engine.RemoveSystem(FrameStage::Input, old);
  // The network must be owned by a shared_ptr: ads get weak_from_this, which is empty without an
  // owner, and their Show and Load would then return without doing anything.
  auto network = std::make_shared<LocalAdNetwork>(engine, options, std::move(sink));
  engine.Provide<AdsSdk>(network);
  engine.AddSystem(FrameStage::Input, network.get());
  return network;
}

void LocalAdNetwork::Initialize(std::function<void()> onComplete) {
  Report("initialize", nlohmann::json::object());
  worker_.Post(options_.initLatency, [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

std::shared_ptr<BannerView> LocalAdNetwork::CreateBanner(const std::string& unitId,
                                                         BannerPosition) {
  return std::make_shared<LocalBannerView>(weak_from_this(), unitId);
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unitId, LoadCallback onLoaded) {
  if (format == AdFormat::Banner || !onLoaded) return;
  const int f = static_cast<int>(format);
  std::optional<AdError> error;
  // The first match wins, so offline hides the other causes. Roll comes last, and a load that is
  // refused before it draws no random number.
  if (options_.offline)
    error = AdError{2, "network error"};
  else if (!options_.enabled || unitId == kNeverFills || !Roll(options_.fill[f]))
    error = AdError{3, "no fill"};
  // Decided now, so the run's random numbers are drawn in a fixed order; delivered later.
  Report("load", {{"format", FormatName(format)}, {"fills", !error}});
  std::shared_ptr<FullScreenAd> ad;
  if (!error) {
    ad = std::make_shared<LocalFullScreenAd>(weak_from_this(), format);
    // Made with the first ad that fills, so scripts can see that it is not shown.
    KeptObject(overlay_, "Prefabs/Sdk/AdOverlay");
  }
  // The ad is null when error is set. Otherwise this work owns it, so it is released after
  // onLoaded unless the callback keeps a pointer.
  worker_.Post(options_.loadLatency[f], [onLoaded = std::move(onLoaded), ad = std::move(ad),
                                         error = std::move(error)] { onLoaded(ad, error); });
}

void LocalAdNetwork::SetMediationConsent(std::string_view key, bool value) {
  {
    // Released before Report, so a sink may call mediationConsent without locking the same mutex
    // twice.
    std::lock_guard lock(consentMutex_);
    consent_[std::string(key)] = value;
  }
  Report("mediation_consent", {{"key", key}, {"value", value}});
}

int LocalAdNetwork::mediationConsent(std::string_view key) const {
  std::lock_guard lock(consentMutex_);
  auto it = consent_.find(std::string(key));
  return it == consent_.end() ? -1 : (it->get<bool>() ? 1 : 0);
}

void LocalAdNetwork::RunFrameStage(Engine& engine) {
  // Runs first, so the countdown and the banner see this frame's time.
  worker_.Advance(engine.time().realTime);
  UpdateOverlay();
  UpdateBanner();
}

bool LocalAdNetwork::CloseShownAd() {
  auto ad = shown_.lock();
  if (!ad) return false;
  // Shown at 10 with closeDelay 3, a close at 12.5 earns nothing and one at 13 earns the reward.
  // The early case arises when CloseShownAd is called directly, before the button appears.
  const bool rewardEarned = worker_.now() - shownAt_ >= options_.closeDelay;
  HideOverlay(ad.get());
  Report("closed", {{"format", FormatName(ad->format())}});
  ad->Closed(*this, rewardEarned);
  return true;
}

void LocalAdNetwork::Report(const std::string& what, nlohmann::json data) {
  if (sink_) sink_(what, data);
}

bool LocalAdNetwork::Roll(double chance) {
  if (chance >= 1) return true;
  if (chance <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(random_) < chance;
}

// Returns the object in slot while it is alive, else makes one, inactive, and stores it there.
// Callers must handle null, which comes back without Resources or when the template gives no
// object; slot is then left as it was and the next call tries again.
GameObject* LocalAdNetwork::KeptObject(Ref<GameObject>& slot, const char* templatePath) {
  if (GameObject* live = slot.get()) return live;
  auto* resources = engine_.Service<Resources>();
  if (!resources) return nullptr;
  GameObject* object = resources->Instantiate(templatePath, nullptr);
  if (!object) return nullptr;
  engine_.KeepAcrossLoads(object);
  object->SetActive(false);
  slot = object->ref();
  return object;
}

void LocalAdNetwork::ShowOverlay(const std::shared_ptr<LocalFullScreenAd>& ad) {
  // Recorded before anything is drawn, so without an overlay the ad still counts as shown and
  // CloseShownAd can close it.
  shown_ = ad;
  shownAt_ = worker_.now();
  Report("shown", {{"format", FormatName(ad->format())}});
  GameObject* overlay = KeptObject(overlay_, "Prefabs/Sdk/AdOverlay");
  if (!overlay) return;
  if (auto* close = overlay->Find("card/btn_close")) {
    if (auto* button = close->GetComponent<Button>()) {
      overlayClose_ = button->OnClick.Add([this] { CloseShownAd(); });
    }
  }
  if (auto* kind = overlay->Find("card/kind"))
    if (auto* label = kind->GetComponent<Label>())
      label->SetText(ad->format() == AdFormat::Rewarded
                         ? LocalText(engine_, "ad_kind_reward", "Watch to the end for a reward")
                         : LocalText(engine_, "ad_kind", "A word from our sponsors"));
  // Sets the button and countdown for this ad before the card is visible; otherwise it could open
  // with the close button left from the ad before.
  UpdateOverlay();
  overlay->SetActive(true);
}

void LocalAdNetwork::HideOverlay(const LocalFullScreenAd* ad) {
  auto shown = shown_.lock();
  // Destroying an ad that is not on screen must not take down the one that is.
  if (!shown || shown.get() != ad) return;
  shown_.reset();
  if (GameObject* overlay = overlay_.get()) overlay->SetActive(false);
}

void LocalAdNetwork::UpdateOverlay() {
  GameObject* overlay = overlay_.get();
  if (!overlay || !adShown()) return;
  const double left = options_.closeDelay - (worker_.now() - shownAt_);
  if (GameObject* close = overlay->Find("card/btn_close")) close->SetActive(left <= 0);
  if (GameObject* countdown = overlay->Find("card/countdown")) {
    countdown->SetActive(left > 0);
    // Adding 0.999 before the cast rounds up: 3 seconds left gives 3, 2.4 gives 3 and 0.2 gives 1.
    if (auto* label = countdown->GetComponent<Label>())
      label->SetText(LocalText(engine_, "ad_close_in", "Close in {0}",
                               std::to_string(static_cast<int>(left + 0.999))));
  }
}

void LocalAdNetwork::UpdateBanner() {
  auto view = banner_.lock();
  const bool visible = view && view->Visible(worker_.now());
  // The strip exists from the first request on, so scripts can see that it is not shown.
  if (!view && !bannerStrip_) return;
  GameObject* banner = KeptObject(bannerStrip_, "Prefabs/Sdk/AdBanner");
  if (!banner) return;
  banner->SetActive(visible);
  // The strip hangs below the canvas: the output makes room for it, so no control of the
  // game is ever under the ad.
  float height = 0;
  // The height stays 0 unless the banner is visible, so hiding it gives the room back to the game
  // in the same call.
  if (const GameObject* strip = banner->Find("strip"); visible && strip)
    if (const auto* rect = strip->GetComponent<RectTransform>()) height = rect->rect().h;
  if (auto* ui = engine_.Service<UiSystem>()) ui->SetStripBelow(height);
}

}  // namespace engine
