#include "game/services/ad_mob_gdpr_manager.h"

#include "game/app/kept_instance.h"
#include "game/app/platform.h"

namespace game {

engine::Ref<AdMobGDPRManager> AdMobGDPRManager::instance;

AdMobGDPRManager& AdMobGDPRManager::GetInstance() {
  return KeptInstance(instance, "[AdMobGDPRManager]");
}

void AdMobGDPRManager::OnCreated() {
  engine().KeepAcrossLoads(&gameObject());
}

void AdMobGDPRManager::Init(std::function<void()> callback) {
  if (callback) callback();
}

}  // namespace game
