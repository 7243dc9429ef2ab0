// Keys a desktop player expects beyond the game's own: M turns the sound off and on again, with
// a short notice saying which; a launch with the sound left off says so too. A component on
// the kept object "[DesktopKeys]". (Escape is the back key, handled by the back manager; F11
// and Ctrl+Q are the window's.)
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

  static constexpr float LEFT_OFF_SECONDS = 4;

  // Both sound switches, music and effects, as one: off when either is on, else both on.
  static void ToggleSound();
  // Either switch is on.
  static bool SoundOn();

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace game
