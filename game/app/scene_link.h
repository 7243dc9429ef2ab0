// A button that goes to another scene by name, for screens (development ones, say) that need no
// controller of their own.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"

namespace engine {
class Button;
class FieldReader;
}  // namespace engine

namespace game {

class SceneLink : public engine::Component {
 public:
  std::string scene;  // the scene the click loads

  // Fields: "scene".
  void ReadFields(engine::FieldReader& reader);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnClick();

  engine::Ref<engine::Button> btn;
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
