#include "game/pet/can_manager.h"

namespace game {

CanManager& CanManager::GetInstance() {
  static CanManager instance;
  return instance;
}

void CanManager::AddCanData(const std::string&, int) {}

void CanManager::LoadAndCreateCans() {}

void CanManager::UpdateCan() {
  LoadAndCreateCans();
}

}  // namespace game
