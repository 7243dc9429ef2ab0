// A short line of text over every screen, such as "Sound off" when M turns the sound off: the
// kept object "[Notice]" from the template "Prefabs/Managers/Notice" (its label at "box/txt"),
// made on the first notice. It takes no taps and hides itself after its time, in real seconds;
// a new notice replaces the one on screen. Main thread only.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace game {

class Notice : public engine::Component {
 public:
  static constexpr float SECONDS = 2;

  // Shows `text` for `seconds`. Does nothing without the template (or the Resources service).
  static void Show(engine::Engine& engine, const std::string& text, float seconds = SECONDS);

  template <class Reader>
  void ReadFields(Reader&) {}

 protected:
  void OnFrame() override;

 private:
  double _hideAt = 0;  // engine real time
};

}  // namespace game
