// The consent module of the ads SDK as the game sees it. engine/sdk/local_consent.h is the
// stand-in; a real module implements the same interface in its own backend.
//
// Threads: calls are made on the main thread; the completions may arrive on another thread.
// The status queries may be made from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

struct ConsentError {
  int code = 0;
  std::string message;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

class ConsentSdk {
 public:
  using Completion = std::function<void(std::optional<ConsentError> error)>;

  virtual ~ConsentSdk() = default;

  // Refreshes what the module knows (the user's region, an earlier answer); `onDone` once.
  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                        Completion onDone) = 0;
  virtual ConsentStatus consentStatus() const = 0;
  virtual bool IsConsentFormAvailable() const = 0;
  // Shows the form when the status is Required; `onDone` once it was dismissed, or at once
  // when no form is required.
  virtual void LoadAndShowConsentFormIfRequired(Completion onDone) = 0;
  // What the user answered in the form: true for consent, false for a refusal. Meaningful only
  // while the status is Obtained.
  virtual bool userConsented() const = 0;
};

}  // namespace engine
