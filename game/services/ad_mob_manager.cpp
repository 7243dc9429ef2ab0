#include "game/services/ad_mob_manager.h"

#include "game/app/kept_instance.h"
#include "game/app/platform.h"

namespace game {

engine::Ref<AdMobManager> AdMobManager::instance;

AdMobManager& AdMobManager::GetInstance() {
  return KeptInstance(instance, "[AdMobManager]");
}

void AdMobManager::OnCreated() {
  engine().KeepAcrossLoads(&gameObject());
}

void AdMobManager::Init(std::function<void()> callback) {
  if (callback) callback();
}

}  // namespace game
