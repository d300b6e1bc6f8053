// Thumbnails and the snapshot ring.
#include "gamestate/saves.h"

// Stand-ins until slot saves land: no thumbnail can be taken, so no snapshot is pushed.
int SAVrefreshThumbnail() { return 0; }
void SAVpushSnapshot() {}
