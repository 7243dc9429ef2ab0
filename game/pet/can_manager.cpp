/*
 * Keeps the stored pets as JSON text in the preference store and turns that text into objects in
 * the room. AddCanData reads, extends and rewrites the text without touching the room;
 * LoadAndCreateCans reads it again and replaces the objects held in list_can, so the two meet only
 * through the store.
 */
#include "game/pet/can_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/io/resources.h"
#include "engine/ui/label.h"
#include "game/pet/view_pet_custom_part.h"
#include "game/scenes/scene_game.h"

namespace game {

std::unique_ptr<CanManager> CanManager::_instance;

// A reference kept across DestroyInstance dangles. The next call builds a new manager with an
// empty list_can, while the stored text stays as it was.
CanManager& CanManager::GetInstance() {
  if (!_instance) _instance.reset(new CanManager());
  return *_instance;
}

void CanManager::DestroyInstance() {
  _instance.reset();
}

bool CanManager::Load(CanDataArray& out) {
  out = CanDataArray{};
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  const std::string text = prefs ? prefs->GetString(PREF_KEY, "") : std::string();
  // No text counts as a successful read of an empty list, so a caller that must tell the two apart
  // has to look at the text itself.
  if (text.empty()) return true;
  // The reader prints the one line that says what is wrong with it.
  return engine::FromJson(text, out, "cans: stored CustomCans");
}

void CanManager::AddCanData(const std::string& name, int hair) {
  // A list that cannot be read is replaced: the pet being added must not be lost with it.
  CanDataArray cans;
  Load(cans);
  // New pets go to the end, so the trim takes from the front: with 9 stored, this makes 10 and the
  // erase drops the first.
  cans.list.push_back(CanData{name, hair});
  // Also trims a list that grew past the limit elsewhere (edited by hand, another build).
  if (cans.list.size() > static_cast<std::size_t>(MAX_CANS))
    cans.list.erase(cans.list.begin(), cans.list.end() - MAX_CANS);
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  if (!prefs) return;
  prefs->SetString(PREF_KEY, engine::ToJson(cans));
  prefs->Flush();
}

void CanManager::LoadAndCreateCans() {
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  // Load returns true for empty text, so without this check an empty store would clear the shelf.
  if (!prefs || prefs->GetString(PREF_KEY, "").empty()) return;
  CanDataArray cans;
  if (!Load(cans)) return;
  for (const engine::Ref<engine::GameObject>& can : list_can) {
    if (engine::GameObject* object = can.get()) object->engine().Destroy(object);
  }
  // Destruction is only requested above; emptying the list leaves it to hold just the cans built
  // below.
  list_can.clear();
  for (std::size_t i = 0; i < cans.list.size(); ++i) {
    engine::GameObject* can = CreateCan(cans.list[i]);
    // The third record, i = 2, lands at x 200.
    if (can) can->localPosition = engine::Vec3{CAN_SPACING * static_cast<float>(i), CAN_Y, 0};
  }
}

engine::GameObject* CanManager::CreateCan(const CanData& data) {
  SceneGame* room = SceneGame::GetInstance();
  if (!room) return nullptr;
  engine::GameObject* shelf = engine::PartLookup(room->gameObject(), "CanManager")
                                  .RequiredObject("scrollview/area/can")
                                  .get();
  if (!shelf) return nullptr;
  auto* resources = engine::CurrentService<engine::Resources>();
  engine::GameObject* can = resources ? resources->Instantiate(CAN_TEMPLATE, shelf) : nullptr;
  if (!can) return nullptr;
  engine::PartLookup parts(*can, "CanManager");
  if (engine::Label* label = parts.Required<engine::Label>("text").get()) label->SetText(data.name);
  UpdateCustom(data.hair, parts.RequiredObject("pet_item_head").get());
  list_can.push_back(can->ref());
  return can;
}

void CanManager::UpdateCustom(int selectedIndex, engine::GameObject* item) {
  if (item) ViewPetCustomPart::ShowVariant(*item, "head", selectedIndex);
}

std::vector<engine::GameObject*> CanManager::Cans() const {
  std::vector<engine::GameObject*> cans;
  for (const engine::Ref<engine::GameObject>& can : list_can) {
    engine::GameObject* object = can.get();
    // A handle can still lead to an object that is already waiting to be destroyed, so both
    // conditions are checked.
    if (object && !object->destroyPending()) cans.push_back(object);
  }
  return cans;
}

}  // namespace game
