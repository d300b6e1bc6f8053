// Palettes in table slots, and the effect that draws a picture through one: entries are 32-bit
// colours in the pixels' byte order (blue, green, red, fourth byte), index 0 first.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

enum : int32_t {
  // Enough for every index a 24-bit colour can give; a larger palette is refused.
  PALETTE_MAX_ENTRIES = 1 << 24,
  // Entry operations of TBLsetPaletteEntry; any other type stores the colour as it is.
  PALETTE_BLEND = 1,
  PALETTE_ADD = 2,
  PALETTE_SUBTRACT = 3,
};

// The slot's palette of count zero entries, or null (the slot left as it was) for a count
// outside 0..PALETTE_MAX_ENTRIES or a slot outside 0..31.
uint8_t* TBLallocPalette(int32_t slot, int32_t count);
// Loads a palette file (picture folders) into the slot, 4 bytes an entry, a last partial entry
// dropped; outCount, when given, receives the entry count. Null when the file cannot be found,
// read or is empty, or the slot does not exist: then the slot and outCount stay as they were.
uint8_t* TBLloadPalette(int32_t slot, const char* name, int32_t* outCount);
// Entry index of the slot's palette blended toward, added to or subtracted from the colour by
// level / 255; the block, or null for an empty slot. An index outside the palette is refused.
uint8_t* TBLsetPaletteEntry(int32_t slot, int32_t index, uint32_t colour, int32_t type, int32_t level);
// The entry operation on every entry i with ((i & andMask) | orBits) == match.
uint8_t* TBLsetPaletteGroup(int32_t slot, uint32_t andMask, uint32_t orBits, uint32_t match, uint32_t colour,
                            int32_t type, int32_t level);
// The entry count of the slot's block read as a palette (0 for an empty slot).
int32_t TBLpaletteCount(int32_t slot);

// Palette effect: each source pixel masked, shifted and offset into a palette index, the entry
// drawn instead, weighted by the cell's factors.
BlitResult BLTdrawPaletted(const BlitRequest& rq);
