// Millisecond clock and sleep, real or virtual.
#pragma once
#include <cstdint>

// A wrapping unsigned 32-bit millisecond count; differences are taken as signed 32-bit values.
uint32_t HOSTnowMs();
void HOSTsleepMs(int32_t ms);
// Called where the frame loop has nothing to wait for: a real clock just moves on.
void HOSTyield();

// The virtual clock makes a run reproducible: time moves only when the engine sleeps.
// A virtual sleep returns 1 ms late, as a real one does at best, so a frame loop that
// sleeps the remaining period minus 1 ms starts each frame exactly one period later.
void HOSTuseVirtualClock(uint32_t startMs);
void HOSTuseRealClock();
bool HOSTclockIsVirtual();
