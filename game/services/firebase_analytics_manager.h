// The one way game code reports usage: screen views, one-time events remembered on the device,
// plain events and events with one text parameter. Everything is dropped while analytics is
// not ready.
#pragma once

#include <string>

namespace game {

class FirebaseAnalyticsManager {
 public:
  static void Scene(const std::string& sceneName);
  // Logs `eventName` the first time it is asked for `index` on this device.
  static void Once(int index, const std::string& eventName);
  static void Log(const std::string& eventName);
  static void Log(const std::string& eventName, const std::string& parameterName,
                  const std::string& parameterValue);

 private:
  static bool IsFirebaseInitialized();
};

}  // namespace game
