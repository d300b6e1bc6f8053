// Chip (3D particle) engine.
#include "render/chips.h"

// Stand-in until the chip engine lands: there are no chips to move.
int CHPupdateAll() { return 0; }
