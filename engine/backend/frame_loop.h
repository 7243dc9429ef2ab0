// Drives the host's frames. On the desktop a loop paces itself to the frame rate (sleeping, so
// an idle game does not spin a core); in the browser the page's animation frames drive it.
#pragma once

namespace engine {

class Host;

// Runs frames while the host wants them, then returns host.Finish(). In the browser the call
// does not come back: the page's event loop runs the frames and the end of the run exits.
int RunFrameLoop(Host& host);

}  // namespace engine
