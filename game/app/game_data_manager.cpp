#include "game/app/game_data_manager.h"

#include <memory>

#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"

namespace game {

std::unique_ptr<GameDataManager> GameDataManager::instance;

namespace {
constexpr const char* kPetNameKey = "petName";
}  // namespace

GameDataManager& GameDataManager::GetInstance() {
  if (!instance) instance.reset(new GameDataManager());
  return *instance;
}

void GameDataManager::DestroyInstance() {
  instance.reset();
}

std::string GameDataManager::PetName() const {
  return Platform<engine::PreferenceStore>().GetString(kPetNameKey, "");
}

void GameDataManager::SetPetName(const std::string& name) {
  if (name.empty() || name == PetName()) return;
  Platform<engine::PreferenceStore>().SetString(kPetNameKey, name);
}

void GameDataManager::Reset() {
  auto& prefs = Platform<engine::PreferenceStore>();
  prefs.DeleteAll();
  prefs.Flush();
  if (OnReset.HasHandlers()) OnReset.Raise();
}

}  // namespace game
