// A button with an "on" look and an "off" look (the children "on" and "off") that passes its
// clicks on only while enabled.
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class FieldReader;
class GameObject;
}  // namespace engine

namespace game {

class BtnEnable : public engine::Component {
 public:
  // Raised with this widget's object on a click while enabled.
  engine::Event<engine::GameObject*> OnClick;
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::GameObject> btn_on;
  engine::Ref<engine::GameObject> btn_off;
  bool isEnable = true;

  // No scene fields: everything is found on the object.
  void ReadFields(engine::FieldReader&) {}

  bool IsEnable() const { return isEnable; }
  // Stores the flag and switches the look. The look is only set here, never on activation.
  void IsEnable(bool enable);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void FindParts();
  void OnClickButton();

  bool _found = false;
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
