#include "engine/backend/display_check.h"

namespace engine {

// A page always has its canvas.
bool DisplayAvailable() {
  return true;
}

// The canvas has the size the page's style gives it; a window fitted to the screen would be
// stretched over the canvas instead of letterboxed inside it.
bool WindowFitsDisplay() {
  return false;
}

}  // namespace engine
