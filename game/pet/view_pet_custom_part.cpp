/*
 * Turns a part type into a name prefix, reads that part's index from the shared pet record and
 * switches the numbered children to match. Activation and each change of the record both go
 * through UpdateCustom into ShowVariant, which keeps no state of its own.
 */
#include "game/pet/view_pet_custom_part.h"

#include <string>
#include <string_view>

#include "engine/core/part_lookup.h"
#include "engine/io/component_registry.h"
#include "game/app/game_data_manager.h"

namespace game {

namespace {

std::string_view PrefixOf(CustomData::CustomType type) {
  switch (type) {
    case CustomData::CustomType::Head:
      return "head";
    case CustomData::CustomType::Eye:
      return "eye";
    case CustomData::CustomType::Body:
      return "body";
    case CustomData::CustomType::Etc:
      return "etc";
  }
  return "";
}

}  // namespace

void ViewPetCustomPart::ReadFields(engine::FieldReader& reader) {
  reader.ReadEnum("customType", type,
                  {{"Head", CustomType::Head},
                   {"Eye", CustomType::Eye},
                   {"Body", CustomType::Body},
                   {"Etc", CustomType::Etc}});
}

void ViewPetCustomPart::OnActivated() {
  InitEvent();
  // Changes made while the part was inactive were not heard, so the record is applied afresh here.
  UpdateCustom();
}

void ViewPetCustomPart::OnDeactivated() {
  RemoveEvent();
}

void ViewPetCustomPart::InitEvent() {
  _connections.Add(GameDataManager::GetInstance().customData.OnChange.Add(
      this, &ViewPetCustomPart::OnChangeCustomData));
}

void ViewPetCustomPart::RemoveEvent() {
  _connections.Clear();
}

void ViewPetCustomPart::UpdateCustom() {
  const std::string_view prefix = PrefixOf(type);
  // The record is not asked for a type that has no prefix.
  const int value = prefix.empty() ? 0 : GameDataManager::GetInstance().customData.Get(type);
  ShowVariant(gameObject(), prefix, value);
}

void ViewPetCustomPart::ShowVariant(engine::GameObject& parent, std::string_view prefix,
                                    int index) {
  // One name more than there are children, as the numbering starts at 1.
  const std::size_t count = parent.childCount();
  // For prefix "head" and index 2, the round with i = 2 builds "head3" and activates it, while the
  // other numbered children go off. Gaps in the numbering are skipped.
  for (std::size_t i = 0; i <= count; ++i) {
    const std::string name = std::string(prefix) + std::to_string(i + 1);
    // Variants are optional: a part may offer fewer of them than there are choices.
    if (engine::GameObject* child = parent.Find(name))
      child->SetActive(static_cast<int>(i) == index);
  }
}

}  // namespace game
