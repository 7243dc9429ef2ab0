/* Preloaded by bench/run_all.py into the game and into bench_empty_window. On the first
 * SDL_RenderPresent it writes the CLOCK_MONOTONIC time to the file named by BK_FIRST_PRESENT,
 * so that start to first frame is measured the same way for both, without their exit. With
 * BK_PRESENT_COUNT it also counts presents in the first 8 bytes of that file (mapped shared),
 * so the frame rate can be read from outside while the program runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static volatile uint64_t* MapCounter(void) {
  const char* path = getenv("BK_PRESENT_COUNT");
  if (path == NULL) return NULL;
  const int fd = open(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) return NULL;
  void* map = ftruncate(fd, sizeof(uint64_t)) == 0
                  ? mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
  close(fd);
  return map == MAP_FAILED ? NULL : (volatile uint64_t*)map;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  static int presented = 0;
  static volatile uint64_t* counter = NULL;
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
    counter = MapCounter();
  }
  if (counter != NULL) ++*counter;
}
