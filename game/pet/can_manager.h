// The shelf of cans that remembers the pets sent cycling. Until the shelf is built this keeps
// nothing: every call does nothing, so the room works without it.
#pragma once

#include <string>

namespace game {

class CanManager {
 public:
  static CanManager& GetInstance();

  // Remembers a pet with its head variant (0-based).
  void AddCanData(const std::string& name, int hair);
  // Rebuilds the shelf under the active room's "scrollview/area/can".
  void LoadAndCreateCans();
  void UpdateCan();

 private:
  CanManager() = default;
};

}  // namespace game
