// Popups by name: each is built once from the template "Prefabs/Popups/<name>" under the kept
// object "[PopupManager]" (whose canvas draws above every scene), then kept for the whole run
// and shown and hidden by activating it.
#pragma once

#include <map>
#include <string>

#include "engine/core/component.h"

namespace game {

class PopupManager : public engine::Component {
 public:
  // The live instance, building "[PopupManager]" from "Prefabs/Managers/PopupManager" (kept
  // across scene loads) when there is none. Without that template a bare object stands in.
  static PopupManager& GetInstance();
  // The name of the popup shown last that is still shown, or "" (creates nothing).
  static std::string TopmostPopupName();

  template <class Reader>
  void ReadFields(Reader&) {}

  // The popup's object, built on first use: an existing one is activated, a new one keeps its
  // template's active state. nullptr when there is no template of that name (the loader's one
  // stderr line says why). The pointer is valid for the current frame.
  engine::GameObject* Get(const std::string& popupName);
  // Get, then the popup's own Open. nullptr, with nothing shown, when there is no template.
  engine::GameObject* Open(const std::string& popupName);

 protected:
  void OnCreated() override;

 private:
  static engine::Ref<PopupManager> instance;

  std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> _popupDict;
};

}  // namespace game
