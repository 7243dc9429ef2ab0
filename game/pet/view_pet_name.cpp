#include "game/pet/view_pet_name.h"

#include "engine/ui/label.h"
#include "game/app/game_data_manager.h"

namespace game {

void ViewPetName::OnCreated() {
  auto* label = GetComponent<engine::Label>();
  tf = label ? label->ref<engine::Label>() : engine::Ref<engine::Label>();
}

void ViewPetName::OnActivated() {
  if (engine::Label* label = tf.get()) label->SetText(GameDataManager::GetInstance().PetName());
}

}  // namespace game
