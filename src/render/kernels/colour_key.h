// The colour-key word that surfaces, cells and draws share.
#pragma once
#include <cstdint>

// A key word holding this value keys nothing out: every pixel is drawn.
enum : uint32_t { COLORKEY_NONE = 0x00FFFFFFu };
