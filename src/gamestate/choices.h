// Choices and the skip and auto state.
#pragma once
#include <cstdint>

// Mode 1 sets, mode 2 clears the given bits of the engine flags (any other mode replaces the
// word), then derives the active bits from the requested modes.
void SELsetSkipAuto(uint32_t flags, int32_t mode);
