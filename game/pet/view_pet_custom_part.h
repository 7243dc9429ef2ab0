// Shows exactly one variant of one part of the pet: of the direct children named
// "<prefix>1", "<prefix>2", ... ("head1" ... "head8") only the one numbered record index + 1
// is active. Follows every change of the pet record while active; other children are left
// alone.
//
// Scene data (registry type "ViewPetCustomPart"): "customType", one of "Head", "Eye", "Body",
// "Etc" (default "Head").
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "game/app/custom_data.h"

namespace engine {
class FieldReader;
}

namespace game {

class ViewPetCustomPart : public engine::Component {
 public:
  using CustomType = CustomData::CustomType;

  CustomType type = CustomType::Head;

  void ReadFields(engine::FieldReader& reader);

  // Re-applies the record: the child for the part's index on, the other numbered ones off.
  // A type outside the four parts uses the empty prefix and index 0.
  void UpdateCustom();
  // Of the direct children "<prefix>1" ... "<prefix>n+1" of `parent`, activates the one for
  // 0-based `index` and deactivates the others; an index without a child shows none. The can
  // shelf uses it for its miniature heads too.
  static void ShowVariant(engine::GameObject& parent, std::string_view prefix, int index);
  void OnChangeCustomData() { UpdateCustom(); }
  void InitEvent();
  void RemoveEvent();

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
