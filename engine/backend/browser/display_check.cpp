#include "engine/backend/display_check.h"

namespace engine {

// A page always has its canvas.
bool DisplayAvailable() {
  return true;
}

}  // namespace engine
