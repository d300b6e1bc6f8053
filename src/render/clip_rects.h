// Clip rectangles: the shared table of rectangles a cell's drawing is cut to.
#pragma once
#include <cstdint>

#include "host/rect.h"

enum : int32_t { CLIP_RECT_COUNT = 16 };

struct ClipRectState {
  Rect ClipRectTable[CLIP_RECT_COUNT] = {{0, 0, 800, 600}};
  int32_t ClipRectCount = 1;
  void reset() { *this = ClipRectState{}; }
};
extern ClipRectState ClipRects;

// Finds or adds the rectangle and gives its index to the cell (when it exists); -1 and no
// change when the table is full.
int32_t CELsetClipRect(int32_t cell, const Rect& rect);
// The rectangle a cell's clip index selects; an index outside the table selects entry 0.
const Rect& CELclipRect(int32_t index);
