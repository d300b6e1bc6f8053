// Frame compositor: collects, sorts and draws the changed cells onto the persistent back
// buffer, then the overlay pass with its save-under linked cells, and keeps the dirty
// rectangles the present step shows.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "script/cells.h"

enum : int32_t {
  DRAW_LIST_SIZE = 1500,
  DIRTY_RECT_MAX = 16,
};

// The cell field overlay: a normal cell, an overlay cell, or a save-under cell that follows
// the cell numbered by its follow field. Other values are never listed.
enum : int32_t {
  OVL_NONE = 0,
  OVL_OVERLAY = 2,
  OVL_LINKED = 3,
};

struct CompositorState {
  int32_t DrawList[DRAW_LIST_SIZE] = {};
  int32_t DrawListCount = 0;
  int32_t OverlayListCount = 0;  // listed overlay and linked cells
  uint32_t DirtyGroups = 0;
  Rect DirtyRectList[DIRTY_RECT_MAX];
  int32_t DirtyRectCount = 0;
  Rect LastDrawRect{};  // unclipped destination of the latest cell draw that reached a kernel
  Cell LinkedCellSave{};
  int32_t OverlayMerge = 0;  // nonzero: overlay cells draw with the normal layer
  void reset() { *this = CompositorState{}; }
};
extern CompositorState Compositor;

void DRWcollectCells();
void DRWsortCells();
// 1 when the normal layer was drawn: the whole back buffer is then presented.
int DRWdrawLayer();
// Draws the listed cells whose kind bit (1 << overlay) is in kindMask, in list order.
void DRWdrawListed(int32_t kindMask);
// Nonzero flags: the whole frame is redrawn. Nonzero when anything was drawn.
int DRWdrawOverlays(uint32_t flags);
// Bit 31: whole frame; bit 0: the overlay pass drew. 1 when a cursor or icon was drawn.
int DRWdrawCursors(uint32_t flags);
void DRWclearChanged();
// Adds a rectangle to this frame's list; beyond DIRTY_RECT_MAX it is dropped.
void DRWappendDirtyRect(const Rect& r);
