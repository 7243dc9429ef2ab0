#include "engine/backend/display_check.h"

namespace engine {

// A page always has its canvas.
bool DisplayAvailable() {
  return true;
}

// The page's style sizes the canvas: a window fitted to the screen would be stretched over it
// instead of letterboxed inside it. SDL's software frame here has the canvas's CSS size and is
// put at its corner, so a canvas of device pixels would show it a third wide on a phone.
WindowSizing PlatformWindowSizing() {
  return {.fitToDisplay = false, .highDpi = false};
}

}  // namespace engine
