// The cross-promotion popup: downloads the promoted app's picture, shows it, and opens the app's
// link when the player accepts. Its content stays hidden until the picture has arrived.
#pragma once

#include <optional>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"
#include "engine/gfx/picture_store.h"
#include "game/services/cross_promotion_data.h"
#include "game/ui/popup_base.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class PopupCrossPromotion : public PopupBase {
 public:
  static constexpr const char* kName = "PopupCrossPromotion";

  // Opens the popup and gives it `data`; nullptr, with nothing shown, when it has no template.
  static PopupCrossPromotion* Open(const CrossPromotionData& data);

  // Shows `data`: hides the content, releases the picture shown before, logs the offer and
  // starts downloading the new picture.
  void SetData(const CrossPromotionData& data);
  // Cancels the picture download. Closing the popup does this too, and lets its picture go.
  void Dispose();
  // Closes the popup when it is shown without a picture: nothing to look at, nothing for the
  // back key to close by surprise later.
  void CloseIfNothingShown();

  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Button> btn_ok;
  engine::Ref<engine::Button> btn_close;
  engine::Ref<engine::Image> image_content;
  CrossPromotionData data;
  engine::Picture loadedSprite;
  std::optional<engine::CancellationSource> cts;

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;
  void OnDestroyed() override;

 private:
  engine::Task<> LoadImageAsync(engine::CancellationToken token);
  void OnClickOk();
  void OnClickClose();

  engine::Connections _connections;  // the handlers OnEnableChild adds
  engine::Vec2 slotSize_;            // image_content's size in the template: the most it shows
};

}  // namespace game
