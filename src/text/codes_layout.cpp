// Text codes: layout and positioning.
#include <algorithm>
#include <cstring>

#include "host/saturate.h"
#include "script/command_api.h"
#include "text/message_output.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/text_codes.h"

namespace {

// Runs the text codes that place text in the message window: they set origins, move the cursor,
// break lines and shift the window's cell. A handler calls TXTbeginCode first, reads its operands
// if it has any, then stores the result. Operands are unscaled, while cursorX, cursorY and
// lineStartX are already multiplied by TXTscale; sums run in 64 bits until HOSTsat32 narrows them.
// Jumps through moveTo also re-seat text rectangles that are still empty, meaning both width and
// height are zero, so they don't begin at the old place.
void collapse(TextRects& t, int32_t x, int32_t y) {
  Rect& box = t.r[0];
  if (box.left == box.right && box.top == box.bottom) box = {x, y, x, y};
  Rect& fl = t.r[1];
  if (fl.left == fl.right && fl.top == fl.bottom) fl = {x, y, x, y};
}

// The offsets are added before scaling: origin 10, offsets 0, x 5 and scale 2 put cursorX at 30.
void moveTo(MsgWindow& w, int64_t originX, int64_t originY, int32_t x, int32_t y) {
  const int32_t s = TXTscale();
  w.cursorX = HOSTsat32((originX + Text.DrawOffsetHistory.x + Text.DrawOffsetNamePlate.x + x) * s);
  w.cursorY = HOSTsat32((originY + Text.DrawOffsetHistory.y + Text.DrawOffsetNamePlate.y + y) * s);
  TXTresetEmptyRects();
}

}  // namespace

void TXTresetEmptyRects() {
  const MsgWindow* w = TXTwindow();
  if (!w) return;
  const int32_t s = TXTscale();
  // The rectangles are kept unscaled, so the cursor is divided back first.
  collapse(Text.MsgTextRect, w->cursorX / s, w->cursorY / s);
  collapse(Text.PageTextRect, w->cursorX / s, w->cursorY / s);
}

void TXTcodePageKind(ArgCursor* cursor) {
  TXTbeginCode();
  SCRreadArgs(cursor, Text.PageKind);
}

void TXTcodeWaitPos(ArgCursor* cursor) {
  TXTbeginCode();
  MsgWindow& w = *TXTwindow();
  SCRreadArgs(cursor, w.waitPosMode, w.waitOffsetX, w.waitOffsetY);
}

void TXTcodeXp(ArgCursor* cursor) {
  TXTbeginCode();
  MsgWindow& w = *TXTwindow();
  SCRreadArgs(cursor, w.textOriginX, w.textOriginY);
}

void TXTcodeXi(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t column = 0, x = 0;
  SCRreadArgs(cursor, column, x);
  MsgWindow& w = *TXTwindow();
  w.lineStartColumn = HOSTsat32(int64_t(column) + Text.DrawOffsetHistory.x + Text.DrawOffsetNamePlate.x);
  w.lineStartX = HOSTsat32((int64_t(x) + Text.DrawOffsetHistory.y + Text.DrawOffsetNamePlate.y) * TXTscale());
}

void TXTcodeX(ArgCursor*) {
  TXTbeginCode();
  MsgWindow& w = *TXTwindow();
  w.column = HOSTsat32(int64_t(w.column) + 1);
  w.cursorX = HOSTsat32(int64_t(w.cursorX) + TXTadvancePixels(w.cellWidth, 1, TXTscale()));
  // Later line breaks return to the column and pixel just reached, not to the old line start.
  w.lineStartColumn = w.column;
  w.lineStartX = w.cursorX;
}

void TXTcodeV(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t x = 0, y = 0;
  SCRreadArgs(cursor, x, y);
  MsgWindow& w = *TXTwindow();
  moveTo(w, w.textOriginX, w.textOriginY, x, y);
}

void TXTcodeVa(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t x = 0, y = 0;
  SCRreadArgs(cursor, x, y);
  MsgWindow& w = *TXTwindow();
  // Taking off the face origin changes the base: textOriginX 120 with a face origin of 100 leaves
  // 20 to add x to.
  moveTo(w, int64_t(w.textOriginX) - w.face.textOriginX[0], int64_t(w.textOriginY) - w.face.textOriginY[0], x, y);
}

void TXTcodeVw(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t cell = -1, x = 0, y = 0, priority = 0;
  SCRreadArgs(cursor, cell, x, y, priority);
  Cell* moved = SCRcell(cell);
  Cell* windowCell = TXTwindowCell();
  if (!moved) return;
  // The differences must be taken before the cell moves, because the window cell follows by the
  // same amounts.
  const int32_t dx = HOSTsat32(int64_t(x) - moved->x), dy = HOSTsat32(int64_t(y) - moved->y);
  const int32_t dp = HOSTsat32(int64_t(priority) - moved->priority);
  moved->x = x, moved->y = y, moved->priority = priority;
  // If the moved cell is the window's own, it is already in place and a second shift would double
  // the move.
  if (windowCell && windowCell != moved) {
    windowCell->x = HOSTsat32(int64_t(windowCell->x) + dx);
    windowCell->y = HOSTsat32(int64_t(windowCell->y) + dy);
    windowCell->priority = HOSTsat32(int64_t(windowCell->priority) + dp);
  }
}

void TXTcodeDollar(ArgCursor* cursor) {
  TXTbeginCode();
  char text[1024] = {};
  SCRreadArgs(cursor, SCRtext(text));
  MsgWindow& w = *TXTwindow();
  const int32_t s = TXTscale();
  const char* start = text;
  for (const char* p = text;;) {
    const bool end = *p == 0;
    if (end || *p == '\n') {
      // The piece before a newline, or before the terminator, is drawn with the cursor still on
      // its own line.
      const std::string piece(start, size_t(p - start));
      TXTdrawText(piece.c_str());
      if (end) break;
      w.column = w.lineStartColumn;
      w.cursorX = w.lineStartX;
      w.line = HOSTsat32(int64_t(w.line) + 1);
      w.cursorY = HOSTsat32(int64_t(w.cursorY) + int64_t(w.cellHeight) * s);
      start = ++p;
      continue;
    }
    p += TXTcharLength(p);
  }
  TXTtouchCell();
}
