// The browser build's frame loop: the page's event loop calls a tick; nothing may block it.
// A window's frames come with the browser's animation frames, their time measured; headless
// runs (the tests, under node) take fixed 1/60 s steps, as many as fit in a few milliseconds
// a tick, so they run far faster than real time and still let answers from fetch arrive.
#include <emscripten.h>

#include <algorithm>

#include "engine/backend/frame_loop.h"
#include "engine/backend/host.h"

// web/sdl_needs.js: brings the library functions SDL2's JavaScript calls.
extern "C" void bk_sdl_needs();

namespace engine {

namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr double kTickBudgetMs = 8;

struct Loop {
  Host* host = nullptr;
  double lastMs = -1;
};

// clang-format off
EM_JS(void, BkGameEnded, (int code), {
  if (typeof Module.onGameEnded === "function") Module.onGameEnded(code);
});
EM_JS(int, BkInPage, (), { return typeof window !== "undefined"; });
// Whether a fetch of the web client (net/browser/http_client.cpp) asked the frames to wait for
// it: headless runs keep the network in step with the frames, as the desktop client's Poll
// does by waiting (settleMs), and a page can only wait by letting the event loop run.
EM_JS(int, BkFetchSettling, (), {
  if (!Module.bkFetch) return 0;
  const now = performance.now();
  for (const t of Module.bkFetch.transfers.values())
    if (t.state === 0 && t.settleUntil > now) return 1;
  return 0;
});
// clang-format on

void End(Loop& loop) {
  emscripten_cancel_main_loop();
  const int code = loop.host->Finish();
  BkGameEnded(code);
  // Under node the run's exit code is the test's result; a page stays as it is.
  if (BkInPage()) return;
  emscripten_force_exit(code);
}

void Tick(void* arg) {
  Loop& loop = *static_cast<Loop*>(arg);
  Host& host = *loop.host;
  const double start = emscripten_get_now();
  if (host.FixedStep()) {
    do {
      if (BkFetchSettling()) return;
      if (!host.WantsFrame()) return End(loop);
      host.Frame(kFixedStep);
    } while (emscripten_get_now() - start < kTickBudgetMs);
    return;
  }
  if (!host.WantsFrame()) return End(loop);
  // The engine clamps long gaps (a hidden tab gets no animation frames).
  const double dt = loop.lastMs < 0 ? kFixedStep : std::max(0.0, (start - loop.lastMs) / 1000);
  loop.lastMs = start;
  host.Frame(dt);
}

}  // namespace

int RunFrameLoop(Host& host) {
  bk_sdl_needs();
  static Loop loop;
  loop.host = &host;
  emscripten_set_main_loop_arg(&Tick, &loop, 0, false);
  // Headless runs need no animation frames (node has none): as soon as the event loop allows.
  if (host.FixedStep()) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  // Leaves main without unwinding its stack: the host and the game live on in the loop.
  emscripten_exit_with_live_runtime();
  return 0;
}

}  // namespace engine
