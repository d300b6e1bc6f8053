// Clip rectangles: entries are only ever added, so an index stays valid for the whole run.
#include "render/clip_rects.h"

#include "script/cells.h"

ClipRectState ClipRects;

int32_t CELsetClipRect(int32_t cell, const Rect& rect) {
  int32_t index = -1;
  for (int32_t i = 0; i < ClipRects.ClipRectCount; ++i) {
    const Rect& r = ClipRects.ClipRectTable[i];
    if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    if (ClipRects.ClipRectCount >= CLIP_RECT_COUNT) return -1;
    index = ClipRects.ClipRectCount++;
    ClipRects.ClipRectTable[index] = rect;
  }
  if (Cell* c = SCRcell(cell)) c->clipIndex = index;
  return index;
}

const Rect& CELclipRect(int32_t index) {
  // A clip index read back from a saved cell may be anything.
  if (index < 0 || index >= CLIP_RECT_COUNT) index = 0;
  return ClipRects.ClipRectTable[index];
}
