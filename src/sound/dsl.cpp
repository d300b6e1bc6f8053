// Sound channel layer: the device and its 32 channels.
#include "sound/dsl.h"

// Stand-in until the channel layer lands: there is no sound device.
int DSLcreate(HostWindow, uint32_t) { return 0; }
// Stand-in: nothing was created.
void DSLrelease() {}
