// Thumbnails and the snapshot ring.
#include "gamestate/saves.h"

#include "script/engine_flags.h"

// Stand-ins until slot saves land: no thumbnail can be taken, so no snapshot is pushed.
int SAVrefreshThumbnail() { return 0; }
void SAVpushSnapshot() {}

// Stand-in until the deferred load lands: the request is dropped, so the scheduler goes on.
void SAVrunPendingLoad() { Engine.TriggerFlags &= ~static_cast<uint32_t>(TRIGGER_LOAD_PENDING); }
