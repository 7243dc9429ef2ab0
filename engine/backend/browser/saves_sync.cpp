// The page mounts IndexedDB at its data folder (web/shell.html); every flush is copied there at
// once, so closing the tab right after a change keeps it. Under node the data folder is the real
// file system and there is nothing to copy.
#include <emscripten.h>

#include "engine/backend/saves_sync.h"

namespace engine {

// clang-format off
EM_JS(void, BkSyncSavedFiles, (), {
  if (typeof Module.syncSaves === "function") Module.syncSaves();
});
// clang-format on

void SyncSavedFiles() {
  BkSyncSavedFiles();
}

}  // namespace engine
