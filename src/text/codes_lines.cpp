// Text codes: lines, pages and waits.
#include <algorithm>

#include "host/saturate.h"
#include "platform/display/pattern.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "text/characters.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/settings.h"
#include "text/text_codes.h"
#include "text/text_hooks.h"

namespace {

// Runs the codes that break lines, clear the page and wait for a key or for time. A page clear
// puts the cursor at the origin, restores the default style and may draw the speaker's name plate;
// a line break may draw the plate instead if it is still due. Flags in Text.PageTextFlags keep the
// plate to one drawing while PAGE_TEXT_PLATE_DRAWN stays set. The waits keep their progress in the
// window or the thread cell, so a later pass carries on where the last one stopped.
bool bit(uint32_t w, int b) { return (w >> b) & 1; }

// A kind outside the table yields 0, so every mode bit reads as clear.
uint32_t modeOf(int32_t kind) { return kind >= 0 && kind < FACE_MODES ? Text.FaceModeTable[kind] : 0; }

// The plate must be due and not yet drawn. In live text bit 17 allows it at a line break and bit
// 16 at a page clear, while bit 23 forbids both. Replay tests other bits, taken from the kind in
// ReplayPageKind.
bool plateWanted(bool lineCode) {
  if (!(Text.PageTextFlags & PAGE_TEXT_PLATE_DUE) || (Text.PageTextFlags & PAGE_TEXT_PLATE_DRAWN)) return false;
  if (!TXTreplaying()) {
    const uint32_t m = modeOf(Text.PageKind);
    return bit(m, lineCode ? 17 : 16) && !bit(m, 23);
  }
  const uint32_t m = modeOf(Text.ReplayPageKind);
  if (lineCode) return (bit(m, 25) && !bit(m, 31)) || (bit(m, 9) && !bit(m, 15));
  return (bit(m, 24) && !bit(m, 31)) || !bit(m, 15);
}

// Replay uses row 0 and live text row 1. Entry 3 of the row is a colour, entry 4 the text's x
// offset beside the plate and entry 5 its y offset.
const int32_t* plateRow() { return Text.FaceConvTable[TXTreplaying() ? 0 : 1]; }

bool speakerHasName() {
  // Halving and doubling rounds the face number down to an even one, so 4 and 5 both ask for
  // string 4.
  return TXTcharacterString(TXTspeaker(), 2 * (Text.ShownFace[0] / 2))[0] != 0;
}

void drawPlate(MsgWindow& w) {
  const int32_t* row = plateRow();
  const bool replay = TXTreplaying();
  const int32_t c = TXTspeaker();
  int32_t colour = row[3];
  // A negative colour in the row means the character's own colour is used.
  if (colour < 0) colour = TXTcharacterColour(c, replay ? CHRCOL_HISTORY : CHRCOL_NAME);
  const int32_t outline = TXTcharacterColour(c, replay ? CHRCOL_HISTORY_OUTLINE : CHRCOL_NAME_OUTLINE);
  TXTdrawNameRuby(replay ? NAME_TAG_HISTORY_PLATE : NAME_TAG_LINE_PLATE, row[2], c, 0, row[0], row[1], w.font, colour, outline, 0, 0, 0);
}

// Clips the strip to the visible part and drops it if nothing is left, so callers may pass strips
// that are empty or inverted.
void fillCut(int32_t surface, Rect r, const Rect& visible, uint32_t key) {
  r.left = std::max(r.left, visible.left);
  r.top = std::max(r.top, visible.top);
  r.right = std::min(r.right, visible.right);
  r.bottom = std::min(r.bottom, visible.bottom);
  if (r.left < r.right && r.top < r.bottom) DXGLfillRect(surface, &r, key);
}

// Clears the page and resets the window for new text. With whole set, or in replay, the entire
// surface is filled; otherwise the face plate's area is spared.
void clearWindow(bool whole) {
  MsgWindow& w = *TXTwindow();
  const int32_t s = TXTscale();
  TXTscaleLock() = TextSettings.SmoothTextOff;
  Cell* c = TXTwindowCell();
  if (c && DXGLsurf(c->source)) {
    if (whole || TXTreplaying()) {
      DXGLfillRect(c->source, nullptr, c->colourKey);
    } else {
      // A halving cell shows srcW x s / 2 of its source; any other cell shows all of it (halving
      // there would leave the lower right three quarters of the old page standing).
      const int64_t num = c->effect == EFFECT_VALUE_HALVE ? s : 2;
      // Sizes are multiplied by num / 2: srcW 640 at scale 1 gives 320 for a halving cell and 640
      // for any other.
      const Rect visible{c->srcX, c->srcY, HOSTsat32(int64_t(c->srcX) + int64_t(c->srcW) * num / 2),
                         HOSTsat32(int64_t(c->srcY) + int64_t(c->srcH) * num / 2)};
      const int32_t side = Text.ShownFace[0] != 0 ? 1 : 0;
      const FaceLayout& L = w.face;
      const Rect plate{HOSTsat32(int64_t(L.plateX[side]) * s), HOSTsat32(int64_t(L.plateY[side]) * s),
                       HOSTsat32((int64_t(L.plateX[side]) + L.plateWidth[side]) * s),
                       HOSTsat32((int64_t(L.plateY[side]) + L.plateHeight[side]) * s)};
      // Four strips surround the plate: full width above and below it, and left and right of it
      // between its top and bottom. Its own pixels stay untouched.
      fillCut(c->source, {visible.left, visible.top, visible.right, plate.top}, visible, c->colourKey);
      fillCut(c->source, {visible.left, plate.top, plate.left, plate.bottom}, visible, c->colourKey);
      fillCut(c->source, {plate.right, plate.top, visible.right, plate.bottom}, visible, c->colourKey);
      fillCut(c->source, {visible.left, plate.bottom, visible.right, visible.bottom}, visible, c->colourKey);
    }
  }
  TXTtouchCell();
  const int64_t ox = int64_t(w.textOriginX) + Text.DrawOffsetHistory.x + Text.DrawOffsetNamePlate.x;
  const int64_t oy = int64_t(w.textOriginY) + Text.DrawOffsetHistory.y + Text.DrawOffsetNamePlate.y;
  w.lineStartColumn = 0;
  w.lineStartX = HOSTsat32(ox * s);
  w.column = 0;
  w.cursorX = w.lineStartX;
  w.line = 0;
  w.cursorY = HOSTsat32(oy * s);
  // Current colours fall back to the defaults, so a code that changed only the current ones lasts
  // until the next clear.
  for (int i = 0; i < 5; ++i) {
    w.colours[i] = w.defColours[i];
    w.rubyColours[i] = w.defRubyColours[i];
  }
  w.ringFirst = w.defRingFirst;
  w.ringLast = w.defRingLast;
  w.rubyRingFirst = w.defRubyRingFirst;
  w.rubyRingLast = w.defRubyRingLast;
  Text.BaseFontNumber = TXTtextOption();
  // The font is resolved before the sizes, since the row lookups below take the resolved number.
  w.font = TXTresolveFont(w.defFont);
  w.glyphWidth = TXTrowWidth(w.font, w.defGlyphWidth);
  w.glyphHeight = TXTrowHeight(w.font, w.defGlyphHeight);
  w.cellWidth = TXTrowWidth(w.font, w.defCellWidth);
  w.cellHeight = TXTrowHeight(w.font, w.defCellHeight);
  w.rubyFont = TXTresolveFont(w.defRubyFont);
  w.rubyCellWidth = TXTrowWidth(w.rubyFont, w.defRubyCellWidth);
  w.rubyCellHeight = TXTrowHeight(w.rubyFont, w.defRubyCellHeight);
  w.waitIconShown = 0;
  if (plateWanted(false)) {
    const int32_t* row = plateRow();
    if (speakerHasName()) {
      drawPlate(w);
      // The offset is kept in Text so that later cursor moves also allow for the plate. Without a
      // name the y offset is left as it was and only the x offset is applied.
      Text.DrawOffsetNamePlate.y = row[5];
      w.cursorY = HOSTsat32((int64_t(w.textOriginY) + row[5] + Text.DrawOffsetHistory.y) * s);
    }
    Text.DrawOffsetNamePlate.x = row[4];
    w.lineStartX = w.cursorX = HOSTsat32((int64_t(w.textOriginX) + row[4] + Text.DrawOffsetHistory.x) * s);
    // Set even when the speaker has no name, so a following line break does not try the plate
    // again.
    Text.PageTextFlags |= PAGE_TEXT_PLATE_DRAWN;
  }
  // Both rectangles start as zero-sized points at the unscaled cursor, the state that
  // TXTresetEmptyRects recognises as empty.
  const Rect p{w.cursorX / s, w.cursorY / s, w.cursorX / s, w.cursorY / s};
  Text.MsgTextRect = {{p, p}};
  Text.PageTextRect = {{p, p}};
}

void waitTicks(ArgCursor* cursor, bool keys) {
  TXTbeginCode();
  int32_t n = 0;
  SCRreadArgs(cursor, n);
  Cell* thread = SCRthreadCell();
  if (!thread) return;
  const int32_t period = Frame.FramePeriodMs;
  // A new countdown starts only when none is running, so later passes continue the old one. With a
  // period of 16 and n 3 it starts at 64, and the passes leave 48, 32, 16 and 0: three waits, then
  // the code ends.
  if (thread->waitMs < 1) thread->waitMs = HOSTsat32(int64_t(period) * n + period);
  int32_t step = period;
  if (keys) {
    // Held buttons shorten the wait; bit 5 is tested first and wins over bit 4 when both are down.
    if (Input.BtnHeld & (1u << 5))
      step = 16 * period;
    else if (Input.BtnHeld & (1u << 4))
      step = 4 * period;
  }
  thread->waitMs = HOSTsat32(int64_t(thread->waitMs) - step);
  MsgWindow& w = *TXTwindow();
  if (thread->waitMs > 0) {
    w.waitKeyState = 1;
    SCRstepWait();
  } else {
    // Any overshoot below zero is dropped, so the next wait code starts a fresh countdown.
    thread->waitMs = 0;
  }
}

}  // namespace

void TXTcodeN(ArgCursor*) {
  TXTbeginCode();
  MsgWindow& w = *TXTwindow();
  const int32_t s = TXTscale();
  w.column = w.lineStartColumn;
  w.cursorX = w.lineStartX;
  w.line = HOSTsat32(int64_t(w.line) + 1);
  w.cursorY = HOSTsat32(int64_t(w.cursorY) + int64_t(w.cellHeight) * s);
  if (plateWanted(true)) {
    const int32_t* row = plateRow();
    const int32_t remembered = w.cursorY;
    if (speakerHasName()) {
      // The plate is drawn from the text origin without its own x offset; the text is indented by
      // row[4] only afterwards.
      w.cursorX = HOSTsat32((int64_t(w.textOriginX) + Text.DrawOffsetHistory.x) * s);
      drawPlate(w);
      Text.DrawOffsetNamePlate.y = row[5];
      // row[5] is unscaled and the remembered cursor is scaled, hence the multiplication.
      w.cursorY = HOSTsat32(int64_t(remembered) + int64_t(row[5]) * s);
    }
    Text.DrawOffsetNamePlate.x = row[4];
    w.cursorX = HOSTsat32((int64_t(w.textOriginX) + Text.DrawOffsetHistory.x + row[4]) * s);
    Text.PageTextFlags |= PAGE_TEXT_PLATE_DRAWN;
  }
  TXTresetEmptyRects();
}

void TXTcodeE(ArgCursor*) {
  TXTbeginCode();
  clearWindow(false);
}

void TXTcodeEa(ArgCursor*) {
  TXTbeginCode();
  clearWindow(true);
}

void TXTcodeP(ArgCursor*) {
  TXTbeginCode();
  MsgWindow& w = *TXTwindow();
  if (TXTreplaying()) {
    w.waitKeyState = 0;
    w.waitIconShown = 0;
    return;
  }
  if (TXTwaitForHiding(w)) return;
  if (Engine.EngineFlags & ENG_SKIP_ACTIVE) {
    w.waitKeyState = 0;
    w.waitIconShown = 0;
    return;
  }
  // The advance key counts only while option bit 0x02 is on.
  const bool active = (MsgKeys.MsgKeyOptions & 0x02) && (Input.BtnRepeatSlow & MsgKeys.MsgKeyMasks[MSGKEY_ADVANCE]);
  if (!w.waitIconShown) {
    // A press already active when the wait begins must not end it. waitKeyState stays set until a
    // pass sees no press, and only a press after that finishes the wait.
    w.waitKeyState = active ? 1 : 0;
    w.waitIconShown = 1;
    const Cell* c = TXTwindowCell();
    const int32_t s = TXTscale();
    const uint32_t mode = uint32_t(w.waitPosMode);
    // Per axis, bit 0 leaves out the offset, bit 1 adds the unscaled cursor and bit 2 adds the
    // cell's position. The low byte of the mode serves x and the next byte y: 0x0302 gives offset
    // plus cursor for x and the cursor alone for y.
    const auto place = [&](uint32_t bits, int32_t offset, int32_t cursor, int32_t cellPos) {
      int64_t v = 0;
      if (!(bits & 1)) v += offset;
      if (bits & 2) v += cursor / s;
      if ((bits & 4) && c) v += cellPos;
      return HOSTsat32(v);
    };
    w.waitIconX = place(mode & 0xFF, w.waitOffsetX, w.cursorX, c ? c->x : 0);
    w.waitIconY = place((mode >> 8) & 0xFF, w.waitOffsetY, w.cursorY, c ? c->y : 0);
    uint32_t pageFlags = 0;
    w.waitIconState = TXTcurrentPageFlags(&pageFlags) ? int32_t((pageFlags >> 8) & 0xF) : 0;
  }
  if (w.waitKeyState) {
    if (!active) w.waitKeyState = 0;
    SCRstepWait();
    return;
  }
  if (active) {
    // Clearing both fields lets the next key wait place its icon and check for a held key anew.
    w.waitKeyState = 0;
    w.waitIconShown = 0;
    return;
  }
  SCRstepWait();
}

void TXTcodeW(ArgCursor*) {
  TXTbeginCode();
  TXTwindow()->instantText = 1;
}

void TXTcodeRr(ArgCursor*) {
  TXTbeginCode();
  TXTwindow()->instantText = 0;
}

void TXTcodeT(ArgCursor* cursor) { waitTicks(cursor, false); }
void TXTcodeTk(ArgCursor* cursor) { waitTicks(cursor, true); }
