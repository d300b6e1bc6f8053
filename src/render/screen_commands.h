// Screen commands: drawing a cell at once, hiding every cell, shaking the screen, the
// compositor's switches, the pixel hit test under the mouse and boxes framed from parts.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "script/instruction.h"

struct ScreenState {
  Rect ScreenClipRect{0, 0, 800, 600};  // kept for scripts; drawing never reads it
  void reset() { *this = ScreenState{}; }
};
extern ScreenState Screen;

// The source pixel of the cell under the mouse (alpha in the top byte), or 0 when the mouse
// misses the cell or the pixel is transparent.
uint32_t CELpixelUnderMouse(int32_t cell);
// Draws a box from w x h parts of the source at (sx, sy): mask picks the parts of the top row,
// second row, middle rows and bottom row (a nibble each, left edge in the highest bit), with n
// middle columns and m middle rows.
void CELbuildParts(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t w,
                   int32_t h, uint32_t mask, int32_t n, int32_t m);

void CELcmdWrite(ArgCursor* cursor);
void CELcmdDispOff(ArgCursor* cursor);
void CELcmdScreenPos(ArgCursor* cursor);
void CELcmdScreenClip(ArgCursor* cursor);
void CELcmdMChkChr(ArgCursor* cursor);
void CELcmdRedrawWait(ArgCursor* cursor);
void CELcmdOvlCtrl(ArgCursor* cursor);
void CELcmdRedrawAll(ArgCursor* cursor);
void CELcmdForceNoDraw(ArgCursor* cursor);
void CELcmdPartsBuilt(ArgCursor* cursor);
