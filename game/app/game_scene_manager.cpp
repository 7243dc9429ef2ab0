/*
 * Passes scene loads to the engine and tracks the screen name separately, so a load alone reports
 * nothing.
 */
#include "game/app/game_scene_manager.h"

#include "engine/core/engine.h"
#include "game/app/kept_instance.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

engine::Ref<GameSceneManager> GameSceneManager::instance;

GameSceneManager& GameSceneManager::GetInstance() {
  return KeptInstance(instance, "[GameSceneManager]");
}

void GameSceneManager::OnCreated() {
  if (!KeepAsOnlyInstance(*this, instance)) return;
}

void GameSceneManager::LoadScene(const std::string& name) {
  engine().LoadScene(name);
}

void GameSceneManager::SetSceneName(const std::string& name) {
  sceneName = name;
  // The name is stored first, so GetSceneName is right even when the report is dropped.
  FirebaseAnalyticsManager::Scene(sceneName);
}

}  // namespace game
