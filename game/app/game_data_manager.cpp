#include "game/app/game_data_manager.h"

#include <memory>

#include "engine/io/preference_store.h"
#include "game/app/platform.h"

namespace game {

namespace {
constexpr const char* kPetNameKey = "petName";
std::unique_ptr<GameDataManager> g_instance;
}  // namespace

GameDataManager& GameDataManager::GetInstance() {
  if (!g_instance) g_instance.reset(new GameDataManager());
  return *g_instance;
}

void GameDataManager::DestroyInstance() {
  g_instance.reset();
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
