// Taking text for the field being edited, the platform's way. On a desktop SDL takes text all
// along; the input method is only told where the field is, for its candidate window. The page
// (browser/text_entry.cpp) gives the focus to a hidden text box at the field, so a phone shows
// its keyboard and the browser's input method composes there, and hands what the box receives
// to SDL's queue as the desktop's text and composition events.
#pragma once

#include "engine/backend/sdl/canvas_mapping.h"

struct SDL_Window;

namespace engine {

// `field` is in window coordinates (points). Called again when the field moves.
void StartTextEntry(SDL_Window* window, const PixelRect& field);
void StopTextEntry(SDL_Window* window);

}  // namespace engine
