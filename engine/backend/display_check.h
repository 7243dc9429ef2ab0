// Whether a window can open here at all, asked before trying (a failed try can take seconds).
#pragma once

namespace engine {

bool DisplayAvailable();

// How a new window is sized here.
struct WindowSizing {
  bool fitToDisplay = true;  // to the display's usable area; false: it keeps the size it is given
  bool highDpi = true;       // in the display's own pixels where the system scales window units
};
WindowSizing PlatformWindowSizing();

}  // namespace engine
