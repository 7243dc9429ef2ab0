#include "game/ui/back_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/app/kept_instance.h"

namespace game {

namespace {

bool SameObject(const std::weak_ptr<engine::GameObject>& a,
                const std::weak_ptr<engine::GameObject>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

engine::Ref<BackManager> BackManager::instance;

BackManager& BackManager::GetInstance() {
  return KeptInstance(instance, "[BackManager]");
}

void BackManager::OnCreated() {
  if (!KeepAsOnlyInstance(*this, instance)) return;
}

void BackManager::AddEvent(engine::GameObject* go, std::function<void()> _OnBack) {
  if (!go) return;
  // Registering twice would leave one object on the stack twice with a single handler, so a
  // later RemoveEvent would strand an entry that swallows the key. Move it to the top instead.
  RemoveEvent(go);
  list.push_back(go->weak_from_this());
  dic_event[go->weak_from_this()] = std::move(_OnBack);
}

void BackManager::RemoveEvent(engine::GameObject* go) {
  if (!go) return;
  const ObjectKey key = go->weak_from_this();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const ObjectKey& entry) { return SameObject(entry, key); });
  if (it != list.end()) list.erase(it);
  dic_event.erase(key);
}

std::vector<engine::GameObject*> BackManager::Registered() const {
  std::vector<engine::GameObject*> out;
  for (const ObjectKey& entry : list) {
    if (auto object = entry.lock()) out.push_back(object.get());
  }
  return out;
}

void BackManager::ForgetDestroyed() {
  std::erase_if(list, [](const ObjectKey& entry) { return entry.expired(); });
  std::erase_if(dic_event, [](const auto& entry) { return entry.first.expired(); });
}

void BackManager::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  if (!input || !input->backPressed()) return;
  ForgetDestroyed();
  if (list.empty()) {
    OnBackListEmpty.Raise();
    return;
  }
  auto handler = dic_event.find(list.back());
  if (handler == dic_event.end() || !handler->second) return;
  // The handler usually unregisters its object, which erases the entry it lives in.
  const std::function<void()> onBack = handler->second;
  onBack();
}

}  // namespace game
