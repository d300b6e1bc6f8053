// Ogg stream player.
#include "sound/ogg_stream.h"

// Stand-in until the stream player lands: no player exists.
int OGSinit(HostWindow) { return 0; }
// Stand-in: nothing to destroy.
void OGSshutdown() {}
// Stand-in: no player to tell.
void OGSsetHost(HostWindow) {}
