// Writes the pet's saved name into the label on its own object each time it is activated.
// It does not follow later renames.
//
// Scene data (registry type "ViewPetName"): no fields; needs a "Label" on the same object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class FieldReader;
class Label;
}  // namespace engine

namespace game {

class ViewPetName : public engine::Component {
 public:
  engine::Ref<engine::Label> tf;

  void ReadFields(engine::FieldReader&) {}

 protected:
  void OnCreated() override;
  void OnActivated() override;
};

}  // namespace game
