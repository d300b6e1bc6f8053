// The system screens' hover test on a cell's current rectangle.
#pragma once
#include <cstdint>

#include "script/cells.h"
#include "script/input_state.h"

inline bool HOVpointerOn(const Cell& c) {
  const int64_t mx = Input.MousePos[0], my = Input.MousePos[1];
  const int64_t left = int64_t(c.x) - c.originX, top = int64_t(c.y) - c.originY;
  return left <= mx && mx < left + c.srcW && top <= my && my < top + c.srcH;
}
