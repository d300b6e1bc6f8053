// Frame compositor: collects, sorts and draws the visible cells into the back buffer.
#pragma once
#include <cstdint>

#include "host/rect.h"

struct CompositorState {
  Rect DirtyRectList[16];
  int32_t DirtyRectCount = 0;
  int32_t CompositorSuspended = 0;
  void reset() { *this = CompositorState{}; }
};
extern CompositorState Compositor;

void DRWcollectCells();
void DRWsortCells();
// 1 when the normal layer was drawn: the whole back buffer is then presented.
int DRWdrawLayer();
// Bit 31 of flags: the whole frame is redrawn. Nonzero when anything was drawn.
int DRWdrawOverlays(uint32_t flags);
// Bit 31: whole frame; bit 0: the overlay pass drew. 1 when a cursor or icon was drawn.
int DRWdrawCursors(uint32_t flags);
void DRWclearChanged();
// Draws one cell onto a surface slot through the kernel table, clipped to bounds (null: the
// slot's size).
void DRWdrawCell(int32_t slot, int32_t cell, const Rect* bounds);
