/*
 * Listens for language changes only while active and sets the text through Refresh. Activation
 * refreshes too, because a change raised while the label was inactive did not reach it.
 */
#include "game/ui/localizing_label.h"

#include "engine/io/component_registry.h"
#include "engine/ui/label.h"
#include "game/ui/localizing_manager.h"

namespace game {

void LocalizingLabel::ReadFields(engine::FieldReader& reader) {
  reader.Read("key", key);
}

void LocalizingLabel::OnActivated() {
  LocalizingManager::OnLanguageChanged.Add(this, &LocalizingLabel::Refresh);
  Refresh();
}

void LocalizingLabel::OnDeactivated() {
  LocalizingManager::OnLanguageChanged.Remove(this, &LocalizingLabel::Refresh);
}

void LocalizingLabel::Refresh() {
  if (auto* label = GetComponent<engine::Label>()) label->SetText(LocalizingManager::GetStr(key));
}

}  // namespace game
