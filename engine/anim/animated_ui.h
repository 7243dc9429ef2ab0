// How clips reach properties that live in interface components (a rectangle's anchored
// position, an image's or label's colour, an image's sprite). The animation module does not
// depend on the interface module; whoever puts both together provides this service:
//
//   AnimatedUiAccess ui;
//   ui.getAnchoredPosition = [](GameObject& o, Vec2& out) { ... return hasRect; };
//   ...
//   engine.Provide(std::make_shared<AnimatedUiAccess>(std::move(ui)));
//
// Players read it when they bind their clips (the first time they are created). Without it,
// or with a hook left empty, "position" moves the local position and "color", "alpha" and
// "sprite" tracks change nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

struct AnimatedUiAccess {
  // Each getter returns false when the object has no such component.
  std::function<bool(GameObject&, Vec2&)> getAnchoredPosition;
  std::function<void(GameObject&, Vec2)> setAnchoredPosition;
  std::function<bool(GameObject&, Color&)> getColor;
  std::function<void(GameObject&, Color)> setColor;
  std::function<bool(GameObject&, std::string&)> getSprite;
  std::function<void(GameObject&, const std::string&)> setSprite;
};

}  // namespace engine
