// How large a buffer the sound device is opened with, which differs by platform.
#pragma once

namespace engine {

// Sample frames per device buffer: small on the desktop, so a tap's sound follows at once; the
// browser's twin asks for more, since there every buffer is a task on the page's main thread.
int AudioDeviceSamples();

}  // namespace engine
