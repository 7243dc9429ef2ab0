// Pieces the benchmark programs share.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bare_replay.h"
#include "engine/backend/sdl/offscreen_target.h"

namespace bench {

// The yardstick every drawing figure is compared with: clear and present, nothing else.
inline void ClearAndPresentLoop(benchmark::State& state, SDL_Renderer* renderer) {
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
}

// The yardstick for the renderer's overhead: `list` drawn once through the renderer (which
// rasterises and caches its textures), then replayed with bare SDL calls from those textures.
inline void BareReplayLoop(benchmark::State& state, engine::OffscreenTarget& target,
                           const engine::DrawList& list) {
  target.Renderer().Draw(list);
  const std::vector<SDL_Texture*> textures = target.Renderer().LastTextures();
  for (auto _ : state) {
    engine::ReplayBare(target.Raw(), textures, list);
    SDL_RenderPresent(target.Raw());
  }
}

}  // namespace bench
