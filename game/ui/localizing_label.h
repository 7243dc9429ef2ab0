// Sets the Label on its object to the localised text of a key each time the object is shown
// (and when the language changes), so fixed screen texts live in the string table.
//
// Scene data (registry type "LocalizingLabel"): "key", the table key. A missing key shows the
// key itself, as every lookup does. Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class FieldReader;
}

namespace game {

class LocalizingLabel : public engine::Component {
 public:
  std::string key;

  void ReadFields(engine::FieldReader& reader);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void Refresh();
};

}  // namespace game
