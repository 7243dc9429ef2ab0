// The back key: each press goes to the most recently registered object that is still
// registered (the popup shown last), or, when nothing is registered, raises OnBackListEmpty
// for the current scene. A component on the kept object "[BackManager]".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class BackManager : public engine::Component {
 public:
  // The live instance, creating "[BackManager]" (kept across scene loads) when there is none.
  static BackManager& GetInstance();
  // The live instance, or nullptr; never creates one.
  static BackManager* TryGetInstance() { return instance.get(); }

  template <class Reader>
  void ReadFields(Reader&) {}

  // Puts `go` on top of the stack with `_OnBack` as its back handler. An object that is
  // already registered moves to the top with the new handler.
  void AddEvent(engine::GameObject* go, std::function<void()> _OnBack);
  // Takes `go` off the stack; an object that is not registered is ignored.
  void RemoveEvent(engine::GameObject* go);

  // The registered objects still alive, oldest first (the last one gets the next press).
  std::vector<engine::GameObject*> Registered() const;

  // Raised on a back press while nothing is registered.
  engine::Event<> OnBackListEmpty;

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  using ObjectKey = std::weak_ptr<engine::GameObject>;

  static engine::Ref<BackManager> instance;

  // Drops objects destroyed without being unregistered, so they cannot swallow the key.
  void ForgetDestroyed();

  std::vector<ObjectKey> list;
  // Keyed by the object's control block: a destroyed object's key never matches a new one.
  std::map<ObjectKey, std::function<void()>, std::owner_less<ObjectKey>> dic_event;
};

}  // namespace game
