// Math and random.
#include "script/math.h"

// Stand-ins until the random generators land: there is nothing to seed.
void MTHseedRandom() {}
void MTHmtSeedTime() {}
