// The yardstick for the window figures: the emptiest SDL program that shows a window like the
// game's (450x800, SDL's software renderer presented without an OpenGL texture, or the GPU
// renderer), clearing and presenting at 60 frames per second. bench/run_all.py runs it beside
// the game for start-up time, CPU and peak memory.
//   bench_empty_window [--frames N] [--renderer software|gpu]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  long frames = 600;
  bool gpu = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atol(argv[++i]);
    if (std::strcmp(argv[i], "--renderer") == 0 && i + 1 < argc)
      gpu = std::strcmp(argv[++i], "gpu") == 0;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
    return 1;
  }
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        450, 800, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window
          ? SDL_CreateRenderer(window, -1, gpu ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE)
          : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
    return 1;
  }
  const Uint64 period = SDL_GetPerformanceFrequency() / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  bool quit = false;
  for (long frame = 0; frame < frames && !quit; ++frame) {
    SDL_Event event;
    // SIGTERM arrives as a quit event, as it does in the game.
    while (SDL_PollEvent(&event) != 0)
      quit = quit || event.type == SDL_QUIT;
    SDL_SetRenderDrawColor(renderer, 250, 240, 225, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    next += period;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now)
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
