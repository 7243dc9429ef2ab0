#include "engine/backend/display_check.h"

#include <cstdlib>

namespace engine {

// An X11 or Wayland session names its display in the environment.
bool DisplayAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

WindowSizing PlatformWindowSizing() {
  return {};
}

}  // namespace engine
