/*
 * Sends screen views and named events to the analytics service, dropping them while
 * FirebaseManager does not report itself initialized or when no service is registered. Once also
 * keeps a mark in the preference store so that an event is not repeated in later runs.
 */
#include "game/services/firebase_analytics_manager.h"

#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/sdk/analytics_sdk.h"
#include "game/services/firebase_manager.h"

namespace game {

bool FirebaseAnalyticsManager::IsFirebaseInitialized() {
  return FirebaseManager::GetInstance().IsInitialized();
}

namespace {

void LogEvent(const std::string& name, const engine::AnalyticsSdk::Params& params = {}) {
  if (auto* sdk = engine::CurrentService<engine::AnalyticsSdk>()) sdk->LogEvent(name, params);
}

}  // namespace

void FirebaseAnalyticsManager::Scene(const std::string& sceneName) {
  if (!IsFirebaseInitialized()) return;
  LogEvent("screen_view", {{"screen_name", sceneName}});
}

void FirebaseAnalyticsManager::Once(int index, const std::string& eventName) {
  if (!IsFirebaseInitialized()) return;
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  if (!prefs) return;
  // The index alone identifies the event: index 3 gives "firebase_once_3", so two names sharing an
  // index count as one.
  const std::string key = "firebase_once_" + std::to_string(index);
  if (prefs->GetInt(key, 0) != 0) return;
  // Marked and flushed before sending, so an interruption in between loses the event rather than
  // repeating it.
  prefs->SetInt(key, 1);
  prefs->Flush();
  LogEvent(eventName);
}

void FirebaseAnalyticsManager::Log(const std::string& eventName) {
  if (!IsFirebaseInitialized()) return;
  LogEvent(eventName);
}

void FirebaseAnalyticsManager::Log(const std::string& eventName, const std::string& parameterName,
                                   const std::string& parameterValue) {
  if (!IsFirebaseInitialized()) return;
  LogEvent(eventName, {{parameterName, parameterValue}});
}

}  // namespace game
