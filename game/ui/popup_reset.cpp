/*
 * Connects the reset and close buttons while the popup is shown. A reset goes through an
 * interstitial ad, and the erasing happens in the ad's callback, not in the click itself. Button
 * events are logged together with the current scene's name.
 */
#include "game/ui/popup_reset.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/firebase_analytics_manager.h"

namespace game {

void PopupReset::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupReset");
  btn_reset = parts.Required<engine::Button>("root/btn_reset");
  btn_close = parts.Required<engine::Button>("root/btn_close");
}

void PopupReset::OnEnableChild() {
  if (auto* b = btn_reset.get()) b->OnClick.Add(this, &PopupReset::OnClickReset);
  if (auto* b = btn_close.get()) b->OnClick.Add(this, &PopupReset::OnClickClose);
  FirebaseAnalyticsManager::Log("popReset");
}

// Has to remove exactly what OnEnableChild added, or the next showing would run a handler twice
// per click.
void PopupReset::OnDisableChild() {
  if (auto* b = btn_reset.get()) b->OnClick.Remove(this, &PopupReset::OnClickReset);
  if (auto* b = btn_close.get()) b->OnClick.Remove(this, &PopupReset::OnClickClose);
}

void PopupReset::LogEvent(const char* eventName) {
  FirebaseAnalyticsManager::Log(eventName, "scene", GameSceneManager::GetInstance().GetSceneName());
}

void PopupReset::OnClickReset() {
  LogEvent("button-reset-yes");
  // The ad may close after this popup is gone (a scene load, the run ending).
  const engine::Ref<PopupReset> self = ref<PopupReset>();
  AdMobManager::GetInstance().ShowInterstitialAd([self] {
    // Does not depend on the popup: the data is erased even when the popup is gone by then, and
    // only the closing is skipped.
    GameDataManager::GetInstance().Reset();
    if (PopupReset* popup = self.get()) popup->Close();
  });
}

void PopupReset::OnClickClose() {
  Close();
  LogEvent("button-reset-no");
}

}  // namespace game
