/*
 * Asks the host before each frame whether to go on, then passes it the fixed step or the pacer's
 * result.
 */
#include "engine/backend/frame_loop.h"

#include "engine/backend/host.h"
#include "engine/core/frame_pacer.h"

namespace engine {

namespace {
constexpr double kFixedStep = 1.0 / 60.0;
}  // namespace

int RunFrameLoop(Host& host) {
  FramePacer pacer;
  while (host.WantsFrame()) {
    host.Frame(host.FixedStep() ? kFixedStep : pacer.Wait(host.FrameRate()));
  }
  return host.Finish();
}

}  // namespace engine
