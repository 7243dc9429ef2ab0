// How a controller finds the pieces it works with: children by path and components on them.
//
//   PartLookup parts(gameObject(), "SceneGame");
//   btn_food = parts.Required<engine::Button>("ui_buttons/btn_food");
//   img_bowl = parts.Optional<engine::Image>("scrollview/area/bowl");  // older data has none
//
// A required piece that is missing, or lacks the component, prints one line on stderr naming
// the controller, the path, the type and the file the object came from:
//   SceneGame: no 'ui_buttons/btn_food' (Button) in assets/Scenes/SceneGame.json
// and reads as an empty handle, so the controller goes on without it. The scene still loads:
// a missing piece takes away one feature, not the game. Tests load every shipped scene and
// template and expect no such line.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

// The unqualified, readable name of a type ("engine::Button" -> "Button").
std::string ReadableTypeName(const std::type_info& type);

class PartLookup {
 public:
  // `root` must outlive the lookup; `owner` names the controller in the lines.
  PartLookup(GameObject& root, std::string owner) : root_(root), owner_(std::move(owner)) {}

  // The component T on the child at `path` ("" is the root itself).
  template <class T>
  Ref<T> Required(std::string_view path) {
    T* component = Get<T>(path);
    if (!component) Report(path, ReadableTypeName(typeid(T)));
    return component ? component->template ref<T>() : Ref<T>();
  }
  // The same without a line: for pieces the controller is written to do without.
  template <class T>
  Ref<T> Optional(std::string_view path) {
    T* component = Get<T>(path);
    return component ? component->template ref<T>() : Ref<T>();
  }

  Ref<GameObject> RequiredObject(std::string_view path);
  Ref<GameObject> OptionalObject(std::string_view path);

  // How many required pieces were missing so far.
  int missing() const { return missing_; }

 private:
  GameObject* FindObject(std::string_view path) const {
    return path.empty() ? &root_ : root_.Find(path);
  }
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* object = FindObject(path);
    return object ? object->GetComponent<T>() : nullptr;
  }
  void Report(std::string_view path, std::string_view type);

  GameObject& root_;
  std::string owner_;
  int missing_ = 0;
};

}  // namespace engine
