// The current pet: its name (saved) and appearance (in memory), and the erasing of all saved
// data. A plain object that lives for the whole run.
#pragma once

#include <memory>

#include <string>

#include "engine/core/event.h"
#include "game/app/custom_data.h"

namespace game {

class GameDataManager {
 public:
  static GameDataManager& GetInstance();
  static void DestroyInstance();  // tests only

  engine::Event<> OnReset;
  CustomData customData;

  // The saved name, "" on a fresh install.
  std::string PetName() const;
  // Ignores an empty name and the name already stored; does not flush.
  void SetPetName(const std::string& name);

  // Erases every saved preference of the game, flushes, then raises OnReset. The appearance
  // is left as it is.
  void Reset();

 private:
  GameDataManager() = default;

  static std::unique_ptr<GameDataManager> instance;  // created on first GetInstance
};

}  // namespace game
