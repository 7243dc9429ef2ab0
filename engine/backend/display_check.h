// Whether a window can open here at all, asked before trying (a failed try can take seconds).
#pragma once

namespace engine {

bool DisplayAvailable();

}  // namespace engine
