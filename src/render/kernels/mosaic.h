// Random mosaic effect: the cell's area cut into blocks, each filled with one colour picked at
// random among samples taken around it, from a surface or from the destination itself.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

enum : int32_t { MOSAIC_MAX_SAMPLES = 256 };

// A random value below n. The script layer's generator lies above the kernels: installed from
// there at start-up; until then every pick is the first sample.
using BlitRandom = uint32_t (*)(uint32_t n);
extern BlitRandom BLTengineRandom;

BlitResult BLTdrawMosaic(const BlitRequest& rq);
