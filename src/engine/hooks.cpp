// The hooks through which a lower layer reaches a higher one, installed in one place.
#include "engine/engine.h"

void ENGinstallHooks() {}
