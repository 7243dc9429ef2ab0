#include "engine/backend/sdl/audio_device.h"

namespace engine {

// SDL's browser audio fills each buffer from a script processor on the main thread, at the
// page's own rate (48 kHz as a rule): 1024 frames are about 21 ms, half as many tasks as 512
// for the title's music, at a latency a tap's sound still hides.
int AudioDeviceSamples() {
  return 1024;
}

}  // namespace engine
