// Thumbnails and the snapshot ring.
#pragma once

int SAVrefreshThumbnail();
void SAVpushSnapshot();
// Performs the saved-game load pending in TriggerFlags; afterwards the load bit is clear.
void SAVrunPendingLoad();
