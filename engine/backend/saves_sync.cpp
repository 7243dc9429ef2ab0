#include "engine/backend/saves_sync.h"

namespace engine {

// A flush on the desktop is already durable.
void SyncSavedFiles() {}

}  // namespace engine
