#include "game/services/ad_mob_gdpr_manager.h"

#include "game/app/platform.h"

namespace game {

engine::Ref<AdMobGDPRManager> AdMobGDPRManager::instance;

AdMobGDPRManager& AdMobGDPRManager::GetInstance() {
  if (AdMobGDPRManager* live = instance.get()) return *live;
  auto* manager = Engine().CreateObject("[AdMobGDPRManager]")->AddComponent<AdMobGDPRManager>();
  instance = manager->ref<AdMobGDPRManager>();
  return *manager;
}

void AdMobGDPRManager::OnCreated() {
  engine().KeepAcrossLoads(&gameObject());
}

void AdMobGDPRManager::Init(std::function<void()> callback) {
  if (callback) callback();
}

}  // namespace game
