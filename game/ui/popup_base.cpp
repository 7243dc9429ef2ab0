#include "game/ui/popup_base.h"

#include "engine/core/engine.h"
#include "engine/script/event_log.h"
#include "game/ui/back_manager.h"

namespace game {

void PopupBase::Open() {
  gameObject().SetActive(true);
}

void PopupBase::Close() {
  gameObject().SetActive(false);
}

void PopupBase::OnActivated() {
  InitEvent();
  OnEnableChild();
  LogShown(true);
}

void PopupBase::OnDeactivated() {
  RemoveEvent();
  OnDisableChild();
  LogShown(false);
}

void PopupBase::InitEvent() {
  // Weak, so a handler that outlives this component by mistake does nothing.
  BackManager::GetInstance().AddEvent(&gameObject(), [self = ref<PopupBase>()] {
    if (PopupBase* popup = self.get()) popup->OnBackPressed();
  });
}

void PopupBase::RemoveEvent() {
  // At shutdown the manager may already be gone; there is nothing left to unregister from.
  if (BackManager* back = BackManager::TryGetInstance()) back->RemoveEvent(&gameObject());
}

void PopupBase::OnBackPressed() {
  Close();
}

void PopupBase::LogShown(bool shown) {
  if (auto* log = engine().Service<engine::EventLog>())
    log->Record(shown ? "popup_open" : "popup_close", {{"name", gameObject().name()}});
}

}  // namespace game
