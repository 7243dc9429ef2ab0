/*
 * Keeps no state: each start overwrites SDL's text rectangle, and stopping leaves it set.
 */
#include "engine/backend/sdl/text_entry.h"

#include <SDL.h>

namespace engine {

void StartTextEntry(SDL_Window*, const PixelRect& field) {
  SDL_Rect where{field.x, field.y, field.w, field.h};
  SDL_SetTextInputRect(&where);
}

void StopTextEntry(SDL_Window*) {}

}  // namespace engine
