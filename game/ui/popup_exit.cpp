/*
 * Connects the two answer buttons while the popup is shown, and logs the showing and the answer
 * given. One answer only hides the popup through Close; the other writes out the preferences and
 * asks the engine to quit.
 */
#include "game/ui/popup_exit.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/ui/button.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

void PopupExit::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupExit");
  btn_exit_no = parts.Required<engine::Button>("btn_exit_no");
  btn_exit_yes = parts.Required<engine::Button>("btn_exit_yes");
}

void PopupExit::OnEnableChild() {
  if (auto* b = btn_exit_no.get()) b->OnClick.Add(this, &PopupExit::OnClickExitNo);
  if (auto* b = btn_exit_yes.get()) b->OnClick.Add(this, &PopupExit::OnClickExitYes);
  FirebaseAnalyticsManager::Log("popExit");
}

// Mirrors OnEnableChild; a handler left on would be added again at the next showing and run twice
// per click.
void PopupExit::OnDisableChild() {
  if (auto* b = btn_exit_no.get()) b->OnClick.Remove(this, &PopupExit::OnClickExitNo);
  if (auto* b = btn_exit_yes.get()) b->OnClick.Remove(this, &PopupExit::OnClickExitYes);
}

void PopupExit::OnClickExitNo() {
  FirebaseAnalyticsManager::Log("PopExit-no");
  Close();
}

void PopupExit::OnClickExitYes() {
  FirebaseAnalyticsManager::Log("PopExit-yes");
  // Flushed before the quit request, so settings still held in memory are written first.
  if (auto* prefs = engine().Service<engine::PreferenceStore>()) prefs->Flush();
  engine().RequestQuit();
}

}  // namespace game
