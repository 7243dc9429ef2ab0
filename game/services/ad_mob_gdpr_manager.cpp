/*
 * Obtains the player's consent for ads, saves the answer, passes it to the ads mediation and then
 * lets the caller of Init continue. Answers from the consent module are only stored under a lock,
 * and OnFrame picks them up and runs the matching handler. A handler shows the form, starts over
 * or calls Finish, after which OnFrame runs the caller's callback.
 */
#include "game/services/ad_mob_gdpr_manager.h"

#include "engine/core/engine.h"
#include "engine/io/preference_store.h"
#include "engine/net/link_opener.h"
#include "engine/sdk/ads_sdk.h"
#include "game/app/kept_instance.h"

namespace game {

using engine::ConsentStatus;

engine::Ref<AdMobGDPRManager> AdMobGDPRManager::instance;

AdMobGDPRManager& AdMobGDPRManager::GetInstance() {
  return KeptInstance(instance, "[AdMobGDPRManager]");
}

void AdMobGDPRManager::OnCreated() {
  KeepAsOnlyInstance(*this, instance);
}

// The completion holds the shared slot weakly, so an answer that arrives after the manager is gone
// is dropped. It does no work beyond storing the result, which keeps the handlers on the frame
// loop.
engine::ConsentSdk::Completion AdMobGDPRManager::HandOver(Step step) {
  return
      [shared = std::weak_ptr<Shared>(_shared), step](std::optional<engine::ConsentError> error) {
        auto s = shared.lock();
        if (!s) return;
        std::lock_guard lock(s->mutex);
        s->step = step;
        s->error = std::move(error);
      };
}

void AdMobGDPRManager::Init(std::function<void()> callback) {
  engine::ConsentSdk* module = engine().Service<engine::ConsentSdk>();
  // With no module or no network the callback runs inside Init, before it returns, and the saved
  // consent stays untouched. Otherwise it runs from a later step of OnFrame.
  if (!module || !engine::IsNetworkAvailable(engine())) {
    if (callback) callback();
    return;
  }
  _initCallback = std::move(callback);
  engine::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  module->RequestConsentInfoUpdate(parameters, HandOver(Step::UpdateDone));
}

void AdMobGDPRManager::OnFrame() {
  Step step;
  std::optional<engine::ConsentError> error;
  {
    // Taking the step resets it, so each answer is handled once. The lock ends before the handlers
    // run, because they may call the module again and its completion needs the same lock.
    std::lock_guard lock(_shared->mutex);
    step = std::exchange(_shared->step, Step::None);
    error = std::move(_shared->error);
    _shared->error.reset();
  }
  if (step == Step::UpdateDone) OnConsentInfoUpdated(error);
  if (step == Step::FormDone) OnConsentFormDismissed(error);

  if (_isInitCallbackReady) {
    _isInitCallbackReady = false;
    // The member is emptied before the call, so a callback that calls Init again does not have its
    // new callback wiped.
    auto callback = std::move(_initCallback);
    _initCallback = nullptr;
    if (callback) callback();
  }
}

// On an error, or when no form is available, nothing is saved and start-up goes on with the
// earlier value.
void AdMobGDPRManager::OnConsentInfoUpdated(const std::optional<engine::ConsentError>& error) {
  engine::ConsentSdk* module = engine().Service<engine::ConsentSdk>();
  if (error || !module) {
    Finish();
    return;
  }
  const ConsentStatus status = module->consentStatus();
  if (status == ConsentStatus::NotRequired) {
    SaveConsentStatus(true);
    Finish();
  } else if (status == ConsentStatus::Obtained) {
    SaveConsentStatus(module->userConsented());
    Finish();
  } else if (module->IsConsentFormAvailable()) {
    module->LoadAndShowConsentFormIfRequired(HandOver(Step::FormDone));
  } else {
    Finish();
  }
}

void AdMobGDPRManager::OnConsentFormDismissed(const std::optional<engine::ConsentError>& error) {
  engine::ConsentSdk* module = engine().Service<engine::ConsentSdk>();
  if (error || !module) {
    Finish();
    return;
  }
  switch (module->consentStatus()) {
    case ConsentStatus::Obtained:
      SaveConsentStatus(module->userConsented());
      Finish();
      break;
    // If the network has dropped meanwhile, Init runs the callback at once, which ends the
    // repetition.
    case ConsentStatus::Required:
      // Dismissed without an answer: ask again for as long as the module requires one.
      Init(std::move(_initCallback));
      break;
    case ConsentStatus::NotRequired:
      SaveConsentStatus(true);
      Finish();
      break;
    case ConsentStatus::Unknown:
      // Repeating would ask the same broken module forever and keep start-up waiting.
      Finish();
      break;
  }
}

// Only raises a flag; OnFrame checks it after the handlers, so the callback follows in the same
// frame.
void AdMobGDPRManager::Finish() {
  _isInitCallbackReady = true;
}

void AdMobGDPRManager::SaveConsentStatus(bool isAgreed) {
  if (auto* prefs = engine().Service<engine::PreferenceStore>()) {
    prefs->SetInt(CONSENT_STATUS_KEY, isAgreed ? 1 : 0);
    prefs->Flush();
  }
  if (auto* ads = engine().Service<engine::AdsSdk>()) {
    ads->SetMediationConsent("gdpr.consent", isAgreed);
    ads->SetMediationConsent("privacy.consent", isAgreed);
  }
}

}  // namespace game
