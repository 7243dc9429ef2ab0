// Pieces the benchmark programs share.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace bench {

// The yardstick every drawing figure is compared with: clear and present, nothing else.
inline void ClearAndPresentLoop(benchmark::State& state, SDL_Renderer* renderer) {
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
}

}  // namespace bench
