// Patterns, fills and clipping: a surface's sprite-sheet frames, one-colour fills, and the
// clip that keeps a partner rectangle in step.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "platform/display/surface.h"

// What selecting a pattern reads and sets of a cell.
struct PatternCellView {
  int32_t source = 0;
  int32_t visible = 0;
  int32_t* frame[6] = {};  // srcX, srcY, srcW, srcH, originX, originY
  int32_t* changed = nullptr;
};
// The cells lie above this layer: fills the view of a cell, false when there is none.
// Installed from above; unset, no cell exists.
using PatternCellLookup = bool (*)(int32_t cell, PatternCellView& out);
extern PatternCellLookup DXGLpatternCellHook;

// copy: the run of usable patterns is copied and owned; else the caller's array is borrowed.
int DXGLsetPatterns(int32_t surface, PatternRect* patterns, int copy);
int DXGLclearPatterns(int32_t surface);
// Puts pattern n of the surface (or of the cell's source when surface < 0) into the cell.
int DXGLselectPattern(int32_t cell, int32_t n, int32_t surface);
int DXGLfillRect(int32_t surface, const Rect* rect, uint32_t colour);
// Clips rect to bounds (null: slot 1001's size), moving partner's edges by the same amounts.
int DXGLclipRects(Rect* partner, Rect* rect, const Rect* bounds);
