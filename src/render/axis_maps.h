// Axis maps (a grid of (u, v) pairs with a u-table and a v-table of value pairs, built in polar,
// rotation or perspective form and edited by AxisMapCtrl) and parameter maps (the entries the
// displacement kernel looks up, built by PrmMapCtrl), both in table slots.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/instruction.h"

// The axis map block: this header, then the grid (width x height pairs, row by row), the
// u-table and the v-table, each pair two signed 16-bit values. The parts are found by their
// byte offsets from the block's start.
struct AxisMapHeader {
  int16_t width, height, uCount, vCount;
  uint32_t gridOffset, uTableOffset, vTableOffset;
};
static_assert(sizeof(AxisMapHeader) == 20 && offsetof(AxisMapHeader, gridOffset) == 8 &&
              offsetof(AxisMapHeader, vTableOffset) == 16);

struct AxisPair {
  int16_t first, second;
};

enum : int32_t {
  AXIS_MAP_MAX_PAIRS = 1 << 22,
  // 2^24 entries of 8 bytes: every index the displacement kernel's three bit counts can form.
  PRM_MAP_MAX_BITS = 24,
};

// Each builder puts a new axis map in the slot and fills its grid; null (the slot left as it
// was) for a count outside 0..32767, more than AXIS_MAP_MAX_PAIRS pairs, or a slot outside 0..31.
uint8_t* TBLbuildPolarMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount);
uint8_t* TBLbuildRotationMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount);
uint8_t* TBLbuildPerspectiveMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount);
// The axis map in the slot, or null when its block does not hold one that fits.
AxisMapHeader* TBLaxisMap(int32_t slot);
// The table of column 0 (u first), 1 (u second), 2 (v first) or 3 (v second) edited by
// AxisMapCtrl: every value, a ramp, a sine sweep or a fading sine sweep. False without a map.
bool TBLeditAxisTable(int32_t slot, int32_t mode, int32_t p3, int32_t p4, int32_t p5, int32_t p6);
// A parameter map of 2^(a+b+c) entries in the slot; 1, or 0 (the slot left as it was) for bit
// counts below 0 or above PRM_MAP_MAX_BITS together.
int32_t TBLbuildPrmMap(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t e);

void TBLcmdAxisMapCtrl(ArgCursor* cursor);
void TBLcmdPrmMapCtrl(ArgCursor* cursor);
