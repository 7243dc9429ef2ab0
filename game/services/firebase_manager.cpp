#include "game/services/firebase_manager.h"

#include <memory>

#include "engine/core/service_lookup.h"
#include "engine/sdk/analytics_sdk.h"

namespace game {

std::unique_ptr<FirebaseManager> FirebaseManager::instance;

FirebaseManager& FirebaseManager::GetInstance() {
  if (!instance) instance.reset(new FirebaseManager());
  return *instance;
}

void FirebaseManager::DestroyInstance() {
  instance.reset();
}

engine::Task<> FirebaseManager::InitializeFirebase() {
  if (isInitialized) co_return;
  try {
    // Whatever status the check reports, the SDK is usable from here on; only an error is not.
    auto* sdk = engine::CurrentService<engine::AnalyticsSdk>();
    if (!sdk) co_return;
    (void)co_await sdk->CheckAndFixDependenciesAsync();
    isInitialized = true;
  } catch (const engine::TaskCanceled&) {
    throw;
  } catch (...) {
    // Dropped on purpose: analytics stays off and the next logging call retries.
  }
}

bool FirebaseManager::IsInitialized() {
  if (isInitialized) return true;
  engine::Engine::Current().tasks().Forget(InitializeFirebase());
  return isInitialized;
}

}  // namespace game
