#include "game/pet/popup_custom.h"

namespace game {

engine::Event<> PopupCustom::OnClose;

}  // namespace game
