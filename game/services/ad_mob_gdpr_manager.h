// The consent manager: asks for consent where it is required and records the outcome. A
// component on the kept object "[AdMobGDPRManager]".
//
// The consent flow arrives with the consent work; until then Init reports that consent
// gathering is over at once.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace game {

class AdMobGDPRManager : public engine::Component {
 public:
  static AdMobGDPRManager& GetInstance();

  // Calls `callback` once when consent gathering is over.
  void Init(std::function<void()> callback);

 protected:
  void OnCreated() override;

 private:
  static engine::Ref<AdMobGDPRManager> instance;
};

}  // namespace game
