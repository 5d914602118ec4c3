#include "web_store.h"

#include <emscripten.h>

#include "engine/kvstore.h"

namespace web {
namespace {

// The page coalesces copies: one in flight, at most one more queued behind it.
void copyToIndexedDb() {
    EM_ASM({ if (Module.spFlushStore) Module.spFlushStore(); });
}

}  // namespace

bool storeAvailable() {
    return EM_ASM_INT({ return Module.spStoreAvailable ? 1 : 0; }) != 0;
}

void persistStoreWrites() {
    engine::KeyValueStore::setSavedHook(copyToIndexedDb);
    copyToIndexedDb();  // opening may have created or repaired the file
}

void noteStoreInMemory() {
    EM_ASM({
        if (Module.spShowNote) Module.spShowNote('存档无法打开：本次进度不会保留。');
    });
}

}  // namespace web
