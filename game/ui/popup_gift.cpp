/*
 * Connects the share and close buttons for as long as the popup is shown, and hands the share link
 * to the system sheet on request. The sheet reports back through a callback that does not touch
 * the popup.
 */
#include "game/ui/popup_gift.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/sdk/share_sheet.h"
#include "engine/ui/button.h"
#include "game/app/build_settings.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

void PopupGift::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupGift");
  btn_share = parts.Required<engine::Button>("root/btn_share");
  btn_close = parts.Required<engine::Button>("root/btn_close");
}

void PopupGift::OnEnableChild() {
  if (auto* b = btn_share.get()) b->OnClick.Add(this, &PopupGift::OnClickShare);
  if (auto* b = btn_close.get()) b->OnClick.Add(this, &PopupGift::OnClickClose);
  FirebaseAnalyticsManager::Log("popShare");
}

void PopupGift::OnDisableChild() {
  if (auto* b = btn_share.get()) b->OnClick.Remove(this, &PopupGift::OnClickShare);
  if (auto* b = btn_close.get()) b->OnClick.Remove(this, &PopupGift::OnClickClose);
}

void PopupGift::OnClickShare() {
  // Logged before the sheet is looked up, so a tap counts even where no share service exists.
  FirebaseAnalyticsManager::Log("popShare-click");
  auto* sheet = engine().Service<engine::ShareSheet>();
  if (!sheet) return;
  // The callback captures nothing, so it does not depend on the popup still being there when the
  // sheet finishes.
  sheet->Share(BuildSettings::Current().shareLink, [](engine::ShareResult result) {
    if (result == engine::ShareResult::Shared) FirebaseAnalyticsManager::Log("share-complete");
  });
}

void PopupGift::OnClickClose() {
  Close();
}

}  // namespace game
