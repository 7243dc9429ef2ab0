// A development screen for the ad manager: "btn_init" starts it without a follow-up and
// "btn_InterstitialAd" shows an interstitial. No shipped scene uses it (./play --scene TestAdMob).
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
}

namespace game {

class TestAdMob : public engine::Component {
 public:
  template <class Reader>
  void ReadFields(Reader&) {}

  engine::Ref<engine::Button> btn_init;
  engine::Ref<engine::Button> btn_InterstitialAd;

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnClickInit();
  void OnClickInterstitialAd();

  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
