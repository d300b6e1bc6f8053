// The 16.16 sine and cosine the turning and waving kernels take from the math layer, which lies
// above the kernels: installed from there at start-up; until then those kernels draw nothing.
#pragma once
#include <cstdint>

// 16.16 value of a 16-bit angle (0x10000 = a full turn).
using BlitTrig = int32_t (*)(int32_t angle);
extern BlitTrig BLTengineCos16;
extern BlitTrig BLTengineSin16;
