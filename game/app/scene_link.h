// A button that goes to another scene: the stand-in way forward on screens whose own controller
// is not written yet (the title and the creation screens lead on this way for now).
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
