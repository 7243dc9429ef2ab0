// PNG screenshots of what a renderer drew, for input scripts and headless runs.
#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

// Writes `surface` to `path` as PNG. On failure (missing folder, full disk) logs one line and
// returns false; a partial file may remain.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path);

// Reads back the whole output of `renderer` and writes it as PNG. Call after drawing and before
// presenting: after a present the back buffer's content is undefined on GPU renderers.
bool SaveRendererPng(SDL_Renderer* renderer, const std::string& path);

}  // namespace engine
