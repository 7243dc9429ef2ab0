// Shows one set of objects and hides another according to the toggle on the same object.
//
// Scene fields ("ToggledObjects"): "list_active" and "list_deactive", lists of object paths.
// A path is looked up from the widget's object and then from each ancestor in turn, nearest
// first, so siblings and cousins can be named ("", "panel/on"). An empty string is an empty
// entry; a path that names nothing gets one line on stderr and counts as empty.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class FieldReader;
class GameObject;
class Toggle;
}  // namespace engine

namespace game {

class ToggledObjects : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> list_active;    // shown while the toggle is on
  std::vector<engine::Ref<engine::GameObject>> list_deactive;  // shown while it is off
  engine::Ref<engine::Toggle> toggle;

  void ReadFields(engine::FieldReader& reader);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void Resolve(const std::vector<std::string>& paths,
               std::vector<engine::Ref<engine::GameObject>>& into) const;
  void OnValueChanged(bool isOn);

  std::vector<std::string> _activePaths;
  std::vector<std::string> _deactivePaths;
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
