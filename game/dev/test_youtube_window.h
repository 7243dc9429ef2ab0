// A development screen for the web content: "btn_youtube" opens the video window and, when the
// scene has them, "btn_promotion" starts the cross-promotion and "btn_dispose" stops it. No
// shipped scene uses it (./play --scene TestYoutubeWindow). It starts analytics, which the
// start-up scene would have.
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
}

namespace game {

class TestYoutubeWindow : public engine::Component {
 public:
  template <class Reader>
  void ReadFields(Reader&) {}

  engine::Ref<engine::Button> btn_youtube;
  engine::Ref<engine::Button> btn_promotion;
  engine::Ref<engine::Button> btn_dispose;

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnClickYoutube();
  void OnClickPromotion();
  void OnClickDispose();

  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
