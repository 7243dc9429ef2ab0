/*
 * Presents through SDL alone; the list of changed areas goes unread.
 */
#include "engine/backend/sdl/frame_present.h"

#include <SDL.h>

namespace engine {

void PresentFrame(SDL_Renderer* renderer, const std::vector<PixelRect>&) {
  SDL_RenderPresent(renderer);
}

}  // namespace engine
