/*
 * Gives a constant: 512 frames last about 10.7 ms at 48 kHz.
 */
#include "engine/backend/sdl/audio_device.h"

namespace engine {

int AudioDeviceSamples() {
  return 512;
}

}  // namespace engine
