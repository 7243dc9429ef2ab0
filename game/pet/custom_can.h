// A can on the shelf may carry this to remember which pet it stands for. The shelf itself
// writes the can's label and head directly and never calls it.
//
// Scene data (registry type "CustomCan"): no fields. Main thread only.
#pragma once

#include "engine/core/component.h"
#include "game/pet/can_data.h"

namespace engine {
class FieldReader;
}

namespace game {

class CustomCan : public engine::Component {
 public:
  CanData canData;
  int index = 0;  // place on the shelf, oldest 0

  void ReadFields(engine::FieldReader&) {}

  void LoadData(const CanData& data) { canData = data; }
  void SetIndex(int idx) { index = idx; }
};

}  // namespace game
