// Turns SDL events into the engine's plain InputEvents. Kept apart from the window so it can be
// fed synthetic events in tests, and so every SDL quirk (touch echoed as mouse, mouse echoed as
// touch, focus reported three ways) is handled in one place.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/backend/input_events.h"
#include "engine/backend/sdl/canvas_mapping.h"

union SDL_Event;

namespace engine {

// Where pointer coordinates land: the canvas letterbox in output pixels, and output pixels per
// window coordinate (above 1 on high-DPI screens, where mouse positions are in points).
struct PointerSpace {
  CanvasMapping mapping;
  float pixelsPerPointX = 1;
  float pixelsPerPointY = 1;
};

class EventTranslator {
 public:
  // Appends zero or more events for `event` to `out`. Focus events are sent only on a change:
  // losing focus and then being minimised gives one FocusLost.
  void Translate(const SDL_Event& event, const PointerSpace& space, std::vector<InputEvent>& out);

  bool Focused() const { return focused_; }
  bool Minimised() const { return minimised_; }

 private:
  void SetFocus(bool focused, std::vector<InputEvent>& out);

  // The gamepad's left stick as a d-pad: the direction it is pushed in now, per stick axis
  // (-1, 0, +1), so that each push is one press and one release.
  void StickAxis(int axis, float value, std::vector<InputEvent>& out);

  bool focused_ = true;
  int stick_[2] = {0, 0};  // x, y
  bool minimised_ = false;
  bool mouseDown_ = false;
  std::map<std::int64_t, int> fingers_;  // SDL finger id -> our pointer number
};

}  // namespace engine
