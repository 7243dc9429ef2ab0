/*
 * Keeps one object per popup name in _popupDict and hands it out again on later requests. Open
 * goes through Get, which reuses or builds the object, and then lets the popup's own component
 * show it. The order in which popups were shown is not stored here: TopmostPopupName takes it from
 * the back key's registrations.
 */
#include "game/ui/popup_manager.h"

#include "engine/core/service_lookup.h"
#include "engine/io/resources.h"
#include "game/app/kept_instance.h"
#include "game/ui/back_manager.h"
#include "game/ui/popup_base.h"

namespace game {

namespace {

constexpr const char* kManagerTemplate = "Prefabs/Managers/PopupManager";
constexpr const char* kPopupFolder = "Prefabs/Popups/";

}  // namespace

engine::Ref<PopupManager> PopupManager::instance;

PopupManager& PopupManager::GetInstance() {
  if (PopupManager* live = instance.get()) return *live;
  engine::Engine& engine = engine::Engine::Current();
  auto* resources = engine::CurrentService<engine::Resources>();
  engine::GameObject* object =
      resources ? resources->Instantiate(kManagerTemplate, nullptr) : nullptr;
  PopupManager* manager = object ? object->GetComponent<PopupManager>() : nullptr;
  if (!manager) {
    // Popups still open and close without the template; they just draw with the scene.
    if (object) engine.Destroy(object);
    object = engine.CreateObject("[PopupManager]");
    manager = object->AddComponent<PopupManager>();
  }
  object->SetName("[PopupManager]");
  instance = manager->ref<PopupManager>();
  engine.KeepAcrossLoads(object);
  return *manager;
}

void PopupManager::OnCreated() {
  KeepAsOnlyInstance(*this, instance);
}

std::string PopupManager::TopmostPopupName() {
  const PopupManager* manager = instance.get();
  const BackManager* back = BackManager::TryGetInstance();
  if (!manager || !back) return {};
  const std::vector<engine::GameObject*> shown = back->Registered();
  // Walked from the end: if A and then B are registered and both are shown, the answer is B.
  // Objects that are not direct children of the manager are passed over.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if ((*it)->parent() == &manager->gameObject() && (*it)->activeInHierarchy())
      return (*it)->name();
  }
  return {};
}

engine::GameObject* PopupManager::Get(const std::string& popupName) {
  auto found = _popupDict.find(popupName);
  if (found != _popupDict.end()) {
    engine::GameObject* existing = found->second.get();
    // An object waiting to be destroyed still resolves through its Ref, so it is ruled out here
    // and a new one takes over its entry.
    if (existing && !existing->destroyPending()) {
      existing->SetActive(true);
      return existing;
    }
  }
  auto* resources = engine::CurrentService<engine::Resources>();
  engine::GameObject* popup =
      resources ? resources->Instantiate(kPopupFolder + popupName, &gameObject()) : nullptr;
  // Nothing is stored for a failed load, so the next request tries the template again.
  if (!popup) return nullptr;
  // TopmostPopupName returns the object's name, so it has to equal the name the popup is asked for
  // by.
  popup->SetName(popupName);
  _popupDict[popupName] = popup->ref();
  return popup;
}

engine::GameObject* PopupManager::Open(const std::string& popupName) {
  engine::GameObject* popup = Get(popupName);
  if (!popup) return nullptr;
  // A new popup may come from an inactive template, and Open is what shows it; a reused one was
  // already activated by Get.
  if (auto* component = popup->GetComponent<PopupBase>()) component->Open();
  return popup;
}

}  // namespace game
