// Whether a window can open here at all, asked before trying (a failed try can take seconds).
#pragma once

namespace engine {

bool DisplayAvailable();

// Whether a new window takes its size from the display (a desktop) or is given one by its
// surroundings (a page's canvas, sized by the page).
bool WindowFitsDisplay();

}  // namespace engine
