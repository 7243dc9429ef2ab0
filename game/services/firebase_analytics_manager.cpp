#include "game/services/firebase_analytics_manager.h"

#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/sdk/analytics_sdk.h"
#include "game/services/firebase_manager.h"

namespace game {

bool FirebaseAnalyticsManager::IsFirebaseInitialized() {
  return FirebaseManager::GetInstance().IsInitialized();
}

void FirebaseAnalyticsManager::Scene(const std::string& sceneName) {
  if (!IsFirebaseInitialized()) return;
  Platform<engine::AnalyticsSdk>().LogEvent("screen_view", {{"screen_name", sceneName}});
}

void FirebaseAnalyticsManager::Once(int index, const std::string& eventName) {
  if (!IsFirebaseInitialized()) return;
  auto& prefs = Platform<engine::PreferenceStore>();
  const std::string key = "firebase_once_" + std::to_string(index);
  if (prefs.GetInt(key, 0) != 0) return;
  prefs.SetInt(key, 1);
  prefs.Flush();
  Platform<engine::AnalyticsSdk>().LogEvent(eventName);
}

void FirebaseAnalyticsManager::Log(const std::string& eventName) {
  if (!IsFirebaseInitialized()) return;
  Platform<engine::AnalyticsSdk>().LogEvent(eventName);
}

void FirebaseAnalyticsManager::Log(const std::string& eventName, const std::string& parameterName,
                                   const std::string& parameterValue) {
  if (!IsFirebaseInitialized()) return;
  Platform<engine::AnalyticsSdk>().LogEvent(eventName, {{parameterName, parameterValue}});
}

}  // namespace game
