// Cell drawing: one cell onto one surface through the kernel table.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "script/cells.h"

// The movie layer's slot lock around a kernel call that reads a movie's surface number: the
// lock hook takes the lock of the playing slot with that id and gives its number, or -1.
extern int32_t (*DRWmovieLockHook)(int32_t source);
extern void (*DRWmovieUnlockHook)(int32_t slot);

// Draws cell number cell onto the surface (a number as the kernels take it, 1001 the back
// buffer). bounds, when given, replaces the destination's own rectangle as the clip.
void DRWdrawCell(int32_t destination, int32_t cell, const Rect* bounds = nullptr);
// The same for a cell record that need not stand in the cell table (temporary cells).
void DRWdrawCellRecord(int32_t destination, Cell& cell, const Rect* bounds = nullptr);
