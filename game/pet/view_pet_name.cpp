/*
 * The label is looked up once on creation; activation reads the name from the game data manager
 * and skips the write when the label is gone.
 */
#include "game/pet/view_pet_name.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/label.h"
#include "game/app/game_data_manager.h"

namespace game {

void ViewPetName::OnCreated() {
  tf = engine::PartLookup(gameObject(), "ViewPetName").Required<engine::Label>("");
}

void ViewPetName::OnActivated() {
  if (engine::Label* label = tf.get()) label->SetText(GameDataManager::GetInstance().PetName());
}

}  // namespace game
