// The customisation popup. Until it is built only its close event exists, so the room can
// listen for it; nothing raises it yet.
#pragma once

#include "engine/core/event.h"

namespace game {

class PopupCustom {
 public:
  // Raised when the popup closes. Shared by every instance.
  static engine::Event<> OnClose;
};

}  // namespace game
