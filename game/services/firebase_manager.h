// Owns whether the analytics SDK may be used. The start-up sequence initialises it; every
// logging call asks it, and while it is not ready each ask starts another check.
#pragma once

#include <memory>

#include "engine/flow/task.h"

namespace game {

class FirebaseManager {
 public:
  static FirebaseManager& GetInstance();
  // Drops the instance so that the next GetInstance makes a fresh one (tests only).
  static void DestroyInstance();

  // Completes when the dependency check is over; an error leaves analytics off.
  engine::Task<> InitializeFirebase();
  // True once ready; otherwise starts a check in the background and reports whether that
  // already made it ready.
  bool IsInitialized();

 private:
  FirebaseManager() = default;

  static std::unique_ptr<FirebaseManager> instance;  // created on first GetInstance
  bool isInitialized = false;
};

}  // namespace game
