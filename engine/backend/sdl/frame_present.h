// Shows what a window's renderer drew. The desktop hands the whole frame to SDL; the browser's
// twin copies only the changed areas of a software frame to the page's canvas, since SDL's own
// present converts and uploads every pixel of the canvas each frame.
#pragma once

#include <vector>

#include "engine/backend/sdl/canvas_mapping.h"

struct SDL_Renderer;

namespace engine {

// `changed`: the output pixels the last draw changed (SdlRenderer::LastAreas).
void PresentFrame(SDL_Renderer* renderer, const std::vector<PixelRect>& changed);

}  // namespace engine
