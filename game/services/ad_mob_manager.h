// The ad manager: banner, interstitial, rewarded and app-open ads. A component on the kept
// object "[AdMobManager]".
//
// The ads themselves arrive with the ad work; until then Init reports success at once and no
// app-open ad is ever ready, so start-up runs its full progress bar.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace game {

class AdMobManager : public engine::Component {
 public:
  static AdMobManager& GetInstance();

  // Calls `callback` once when the ads SDK has initialised.
  void Init(std::function<void()> callback);
  // True when an app-open ad is loaded and may be shown.
  bool IsOpeningAdReady() const { return isOpeningAdLoaded; }
  // What the app-open loader reports; nothing loads one until the ad work lands.
  void SetOpeningAdLoaded(bool loaded) { isOpeningAdLoaded = loaded; }
  // Loads and shows the bottom banner; there is none until the ad work lands.
  void LoadBanner() {}

 protected:
  void OnCreated() override;

 private:
  static engine::Ref<AdMobManager> instance;
  bool isOpeningAdLoaded = false;
};

}  // namespace game
