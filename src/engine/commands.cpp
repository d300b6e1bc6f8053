// Every subsystem's script commands, bound in one place from the top.
#include "engine/engine.h"

void ENGregisterCommands() {}
