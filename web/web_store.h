// The save in the browser: the store's folder is an IndexedDB-backed folder (IDBFS) that the page
// filled from IndexedDB before the program started (web/page/pre.js). Every store write is copied
// back to IndexedDB at once, so a reload or a closed tab keeps it.
#pragma once

namespace web {

// The folder of the store on the page's file system.
inline constexpr const char* kSaveDirectory = "/save";

// True when the page could open IndexedDB and fill the folder; else the store runs in memory and the
// page shows a note saying so.
bool storeAvailable();

// Copies the folder to IndexedDB after every write from now on (and once now).
void persistStoreWrites();

// The page's note for a store that IndexedDB holds but that could not be opened (the log says why).
void noteStoreInMemory();

}  // namespace web
