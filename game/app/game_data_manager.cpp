/*
 * Keeps the pet's name in the preference store and everything else in one lazily created object.
 * The name is read from the store on each call, so no cached copy can go stale after Reset.
 */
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
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  return prefs ? prefs->GetString(kPetNameKey, "") : std::string();
}

void GameDataManager::SetPetName(const std::string& name) {
  if (name.empty() || name == PetName()) return;
  if (auto* prefs = engine::CurrentService<engine::PreferenceStore>())
    prefs->SetString(kPetNameKey, name);
}

void GameDataManager::Reset() {
  if (auto* prefs = engine::CurrentService<engine::PreferenceStore>()) {
    prefs->DeleteAll();
    prefs->Flush();
  }
  // Raised after the deletion, so a handler that asks for the name no longer sees the erased one;
  // raised without a store too.
  if (OnReset.HasHandlers()) OnReset.Raise();
}

}  // namespace game
