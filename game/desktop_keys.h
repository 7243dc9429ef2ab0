// Keys a desktop player expects beyond the game's own: M turns the sound off and on again. A
// component on the kept object "[DesktopKeys]". (Escape is the back key, handled by the back
// manager; F11 and Ctrl+Q are the window's.)
#pragma once

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace game {

class DesktopKeys : public engine::Component {
 public:
  // Creates "[DesktopKeys]", kept across scene loads.
  static void Install(engine::Engine& engine);

  template <class Reader>
  void ReadFields(Reader&) {}

  // Both sound switches, music and effects, as one: off when either is on, else both on.
  static void ToggleSound();

 protected:
  void OnFrame() override;
};

}  // namespace game
