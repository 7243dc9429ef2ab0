// The shelf of cans that remembers the last nine pets sent cycling: the list is kept as JSON in
// the preference "CustomCans", and each time the room is shown the shelf under its
// "scrollview/area/can" is rebuilt from it, one "Prefabs/Game/customCan" per pet.
//
// Stored text that cannot be read leaves the shelf as it is (one "json: cans: ..." line on
// stderr); the next pet added then starts a new list in its place. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/pet/can_data.h"

namespace engine {
class GameObject;
}

namespace game {

class CanManager {
 public:
  static constexpr const char* PREF_KEY = "CustomCans";
  static constexpr const char* CAN_TEMPLATE = "Prefabs/Game/customCan";
  static constexpr int MAX_CANS = 9;
  static constexpr float CAN_SPACING = 100;  // local x between neighbouring cans
  static constexpr float CAN_Y = -45;

  static CanManager& GetInstance();
  static void DestroyInstance();  // tests only

  // Remembers a pet with its head variant (0-based) and flushes at once; the oldest pets are
  // dropped so at most nine remain. The shelf shows it the next time the room is shown.
  void AddCanData(const std::string& name, int hair);
  // Rebuilds the shelf under the active room's "scrollview/area/can": the old cans go, one can
  // per stored pet comes, the oldest at x 0. Nothing stored, or nothing readable: no change.
  void LoadAndCreateCans();
  void UpdateCan() { LoadAndCreateCans(); }

  // The cans built by the last rebuild that still exist, oldest first.
  std::vector<engine::GameObject*> Cans() const;

 private:
  CanManager() = default;

  // The stored list; false when the text is there but cannot be read.
  static bool Load(CanDataArray& out);
  // A can for `data` under the room's shelf, or nullptr when there is no room or no template.
  engine::GameObject* CreateCan(const CanData& data);
  static void UpdateCustom(int selectedIndex, engine::GameObject* item);

  static std::unique_ptr<CanManager> _instance;
  std::vector<engine::Ref<engine::GameObject>> list_can;
};

}  // namespace game
