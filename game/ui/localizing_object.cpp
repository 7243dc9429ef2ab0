#include "game/ui/localizing_object.h"

#include <cctype>
#include <string_view>

#include "game/ui/localizing_manager.h"

namespace game {

void LocalizingObject::OnCreated() {
  for (std::size_t i = 0; i < gameObject().childCount(); ++i) {
    engine::GameObject* child = gameObject().child(i);
    std::string name = child->name();
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* code : {"en", "es", "ko"}) {
      if (name.ends_with(std::string("_") + code)) {
        dict[code] = child->ref();
        break;
      }
    }
  }
}

void LocalizingObject::OnActivated() {
  LocalizingManager::OnLanguageChanged.Add(this, &LocalizingObject::OnLanguageChanged);
  Display();
}

void LocalizingObject::OnDeactivated() {
  LocalizingManager::OnLanguageChanged.Remove(this, &LocalizingObject::OnLanguageChanged);
}

void LocalizingObject::OnLanguageChanged() {
  Display();
}

void LocalizingObject::Display() {
  // The language is known once the table has loaded; a scene shown before any lookup (a run
  // started past the start-up scene) must not show English for want of it.
  LocalizingManager::Init();
  for (auto& [code, variant] : dict) {
    if (engine::GameObject* object = variant.get()) object->SetActive(false);
  }
  auto shown = dict.find(LocalizingManager::GetCurrentLanguage());
  if (shown == dict.end()) shown = dict.find(LocalizingManager::defaultLanguageCode);
  if (shown == dict.end()) return;
  if (engine::GameObject* object = shown->second.get()) object->SetActive(true);
}

}  // namespace game
