/* Preloaded by bench/run_all.py into the game and into bench_empty_window: on the first
 * SDL_RenderPresent it writes the CLOCK_MONOTONIC time to the file named by BK_FIRST_PRESENT,
 * so that start to first frame is measured the same way for both, without their exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  static int presented = 0;
  if (real == NULL) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (!presented) {
    presented = 1;
    const char* path = getenv("BK_FIRST_PRESENT");
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out != NULL) {
      fprintf(out, "%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
      fclose(out);
    }
  }
}
