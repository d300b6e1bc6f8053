// The engine-wide script state word: skip, auto, replay and the key requests.
#include "script/engine_flags.h"

EngineFlagsState Engine;
