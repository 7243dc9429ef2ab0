// The yardstick for the renderer's overhead: the same picture as SdlRenderer::Draw, drawn with
// the fewest plain SDL calls from textures that already exist. Only the benchmark uses it.
#pragma once

#include <vector>

#include "engine/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// `textures` holds one texture per item of `list` (SdlRenderer::LastTextures() after drawing
// the same list); a nullptr draws a Solid as a filled quad and skips a Sprite or Text. Does not
// present. Sizes must match: extra items without a texture are drawn as solids.
void ReplayBare(SDL_Renderer* renderer, const std::vector<SDL_Texture*>& textures,
                const DrawList& list);

}  // namespace engine
