// Math and random.
#pragma once

void MTHseedRandom();
void MTHmtSeedTime();
