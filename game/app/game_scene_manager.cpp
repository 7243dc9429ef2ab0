#include "game/app/game_scene_manager.h"

#include "game/app/platform.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

engine::Ref<GameSceneManager> GameSceneManager::instance;

GameSceneManager& GameSceneManager::GetInstance() {
  if (GameSceneManager* live = instance.get()) return *live;
  engine::GameObject* object = Engine().CreateObject("[GameSceneManager]");
  auto* manager = object->AddComponent<GameSceneManager>();
  instance = manager->ref<GameSceneManager>();
  return *manager;
}

void GameSceneManager::OnCreated() {
  GameSceneManager* live = instance.get();
  if (live && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  engine().KeepAcrossLoads(&gameObject());
}

void GameSceneManager::LoadScene(const std::string& name) {
  engine().LoadScene(name);
}

void GameSceneManager::SetSceneName(const std::string& name) {
  sceneName = name;
  FirebaseAnalyticsManager::Scene(sceneName);
}

}  // namespace game
