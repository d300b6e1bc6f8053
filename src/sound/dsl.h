// Sound channel layer: the device and its 32 channels.
#pragma once
#include <cstdint>

#include "host/window.h"

// Creates the device; flag 0x800 selects 44100 Hz 16-bit stereo. 0 on failure or a null window.
int DSLcreate(HostWindow window, uint32_t formatFlags);
void DSLrelease();
