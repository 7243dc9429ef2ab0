// The consent manager: refreshes the consent information, shows the consent form where it is
// required, records the user's answer ("gdpr_consent_status": 1 consent, 0 refusal; 1 where
// none is required), passes the same answer to the mediated ad network, then calls the caller
// back. A component on the kept object "[AdMobGDPRManager]".
//
// The consent module completes on its own thread: its completions only hand the outcome over,
// and the per-frame check decides, writes the preference and runs the follow-up on the main
// thread. Main thread, except those completions.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/core/component.h"
#include "engine/sdk/consent_sdk.h"

namespace game {

class AdMobGDPRManager : public engine::Component {
 public:
  static constexpr const char* CONSENT_STATUS_KEY = "gdpr_consent_status";

  static AdMobGDPRManager& GetInstance();

  // Gathers consent and calls `callback` (when given) once it is over, on the main thread a
  // frame or more later; without a network, or without a consent module, at once and nothing
  // is asked or recorded. A second Init while one is in flight replaces the callback.
  void Init(std::function<void()> callback);

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  enum class Step { None, UpdateDone, FormDone };
  // What the module's thread hands over: which completion came, and its error.
  struct Shared {
    std::mutex mutex;
    Step step = Step::None;
    std::optional<engine::ConsentError> error;
  };

  void OnConsentInfoUpdated(const std::optional<engine::ConsentError>& error);
  void OnConsentFormDismissed(const std::optional<engine::ConsentError>& error);
  // Records the user's answer and passes it to the mediated network.
  void SaveConsentStatus(bool isAgreed);
  void Finish();
  engine::ConsentSdk::Completion HandOver(Step step);

  static engine::Ref<AdMobGDPRManager> instance;

  std::function<void()> _initCallback;
  bool _isInitCallbackReady = false;  // main thread: the flow is over, run the follow-up
  std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
};

}  // namespace game
