/*
 * Connects two buttons to the ad manager. They are looked up once at creation, subscribed on
 * activation and released on deactivation, so switching the screen off and on does not stack
 * handlers.
 */
#include "game/dev/test_ad_mob.h"

#include "engine/core/part_lookup.h"
#include "engine/ui/button.h"
#include "game/services/ad_mob_manager.h"

namespace game {

void TestAdMob::OnCreated() {
  engine::PartLookup parts(gameObject(), "TestAdMob");
  btn_init = parts.Required<engine::Button>("btn_init");
  btn_InterstitialAd = parts.Required<engine::Button>("btn_InterstitialAd");
}

void TestAdMob::OnActivated() {
  // Each button is tested separately, so one that is gone does not stop the other from working.
  if (auto* b = btn_init.get()) _connections.Add(b->OnClick.Add(this, &TestAdMob::OnClickInit));
  if (auto* b = btn_InterstitialAd.get())
    _connections.Add(b->OnClick.Add(this, &TestAdMob::OnClickInterstitialAd));
}

void TestAdMob::OnDeactivated() {
  _connections.Clear();
}

void TestAdMob::OnClickInit() {
  AdMobManager::GetInstance().Init(nullptr);
}

void TestAdMob::OnClickInterstitialAd() {
  AdMobManager::GetInstance().ShowInterstitialAd();
}

}  // namespace game
