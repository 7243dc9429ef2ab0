#include "game/services/ad_mob_manager.h"

#include "game/app/platform.h"

namespace game {

engine::Ref<AdMobManager> AdMobManager::instance;

AdMobManager& AdMobManager::GetInstance() {
  if (AdMobManager* live = instance.get()) return *live;
  auto* manager = Engine().CreateObject("[AdMobManager]")->AddComponent<AdMobManager>();
  instance = manager->ref<AdMobManager>();
  return *manager;
}

void AdMobManager::OnCreated() {
  engine().KeepAcrossLoads(&gameObject());
}

void AdMobManager::Init(std::function<void()> callback) {
  if (callback) callback();
}

}  // namespace game
