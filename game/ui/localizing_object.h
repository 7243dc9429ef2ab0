// Shows the one child drawn for the current language: among the direct children, those whose
// names end in "_en", "_es" or "_ko" (in any case) are the variants; the one for the current
// language is shown and the others hidden, and the English one stands in for a language that
// has no variant, as text lookups do.
//
// Scene data (registry type "LocalizingObject"): no fields. Main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class FieldReader;
}

namespace game {

class LocalizingObject : public engine::Component {
 public:
  // The variants by language code, found when the component is created.
  std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> dict;

  void ReadFields(engine::FieldReader&) {}

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnLanguageChanged();
  void Display();
};

}  // namespace game
