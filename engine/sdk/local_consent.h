// The local consent module: a stand-in for the ads SDK's consent module. Where the region
// setting requires consent (--consent-region=eea) the status is Required until the user answers
// the form, which the engine draws as the kept object "[ConsentForm]" with "btn_consent" and
// "btn_refuse"; elsewhere it is NotRequired. The answer is kept in a small state file of its own
// in the data folder, so it survives the game's reset as a real module's storage does.
// Completions come on its own worker thread after latencies on the engine's clock.
//
// Install it (or provide it as the ConsentSdk and add it at FrameStage::Input) and keep it for
// the engine's life. Main thread, except where ConsentSdk says otherwise.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/connection.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/sdk/consent_sdk.h"
#include "engine/sdk/sdk_worker.h"

namespace engine {

struct LocalConsentOptions {
  bool required = false;            // the user's region asks for consent
  double updateLatency = 0.3;       // seconds until an update completes
  bool updateFails = false;         // every update completes with an error
  std::filesystem::path stateFile;  // empty: nothing is kept between runs

  // The "consent" object of ads.json ("updateLatency", "updateFails"); what it lacks keeps the
  // defaults, and a bad value logs one line and keeps its default.
  static LocalConsentOptions FromSettings(const nlohmann::json& settings);
};

class LocalConsent : public ConsentSdk, public FrameSystem {
 public:
  using Sink = std::function<void(const std::string& what, const nlohmann::json& data)>;

  // Reads the state file; a damaged one is set aside as "<file>.damaged-<local time>[-N]" with
  // one line, and the user is asked again. `engine` must outlive the module.
  LocalConsent(Engine& engine, LocalConsentOptions options, Sink sink = {});

  static std::shared_ptr<LocalConsent> Install(Engine& engine, LocalConsentOptions options,
                                               Sink sink = {});

  void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                Completion onDone) override;
  ConsentStatus consentStatus() const override { return status_.load(); }
  bool IsConsentFormAvailable() const override { return options_.required; }
  void LoadAndShowConsentFormIfRequired(Completion onDone) override;
  bool userConsented() const override { return consented_.load(); }

  // Frame stage: moves the worker's clock to the engine's real time.
  void RunFrameStage(Engine& engine) override;

  // The form's buttons: records the answer, takes the form down and completes. False when no
  // form is up.
  bool Answer(bool consent);
  bool formShown() const { return static_cast<bool>(onFormDone_); }
  LocalConsentOptions& options() { return options_; }
  SdkWorker& worker() { return worker_; }

 private:
  void LoadState();
  void SaveState();
  void Report(const std::string& what, nlohmann::json data);

  Engine& engine_;
  LocalConsentOptions options_;
  Sink sink_;
  bool answered_ = false;  // main thread: an answer is on file
  std::atomic<ConsentStatus> status_{ConsentStatus::Unknown};
  std::atomic<bool> consented_{false};
  Completion onFormDone_;  // main thread
  Ref<GameObject> form_;
  // The form is kept across loads and may outlive this module (a second Install): its buttons
  // reach the module only while these live.
  Connections formButtons_;
  SdkWorker worker_;  // last: stops before the rest goes
};

}  // namespace engine
