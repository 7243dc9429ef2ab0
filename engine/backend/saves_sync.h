// Makes what was just written to the data folder last. On the desktop the preference store's
// own fsync and rename do; the browser build's data folder lives in memory over IndexedDB and
// is copied there here.
#pragma once

namespace engine {

void SyncSavedFiles();

}  // namespace engine
