// The page end: the page marked read, the wait for the player with its icon, auto mode with
// its wait and the voice, skip mode, and the end of a backlog replay.
#include "gamestate/page_end.h"

#include "gamestate/global_data.h"
#include "gamestate/history.h"
#include "gamestate/page_index.h"
#include "gamestate/page_state.h"
#include "host/saturate.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "sound/sound.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/page_read.h"

namespace {

// Runs the end of a page, again on each step for as long as it waits. PGEpageEnd first settles a
// replay, then marks the page read, and then skips, waits in auto mode or waits for the advance
// key. The wait's progress lives in the window's waitIconShown and waitKeyState and in
// PageWords.AutoWaitElapsed, and finish() closes the page by setting CurPageEntry to -1.
constexpr uint32_t kDecideButton = 0x10;

// Strips the page kind from the entry, so 0x30000005 gives page 5. The unsigned mask matters,
// since a kind of 8 or more makes the entry negative. No open page and a page outside the index
// both give -1.
int32_t openPage() {
  const int32_t entry = PageWords.CurPageEntry;
  if (entry == -1) return -1;
  const int32_t page = int32_t(uint32_t(entry) & HIST_PAGE_MASK);
  return page < int32_t(PAGE_COUNT) ? page : -1;
}

// A decide press is the message-window button's while the pointer is on one.
bool buttonClaimsDecide() { return REGget(REG_MWBT_POINTED) != 0 && (Input.BtnRepeatSlow & kDecideButton); }

void showIcon(MsgWindow& w, int32_t d) {
  w.waitIconShown = 1;
  PGEplaceWaitIcon(w, d);
}

void finish() {
  SCRstepYield();
  PageWords.CurPageEntry = -1;
}

// Auto mode: the wait of a read or unread page, then the voice.
void autoWait(MsgWindow& w, int32_t d) {
  if (!w.waitIconShown) showIcon(w, d);
  const uint32_t cancel = MsgKeys.MsgKeyMasks[MSGKEY_AUTO_CANCEL];
  if ((MsgKeys.MsgKeyOptions & 0x80) && REGget(REG_PAGE_KEYS_OFF) == 0 && (Input.BtnHeld & cancel) &&
      !buttonClaimsDecide()) {
    // With auto mode off and the icon cleared, the next run goes to manualWait and looks like the
    // start of a wait, so a key still pressed is noted there.
    Engine.EngineFlags &= ~(ENG_AUTO_MODE | ENG_AUTO_ACTIVE);
    w.waitIconShown = 0;
    SCRstepWait();
    return;
  }
  PageWords.AutoWaitElapsed = HOSTsat32(int64_t(PageWords.AutoWaitElapsed) + Frame.FramePeriodMs);
  // Both must be over, the time and the voice; a voice longer than the wait holds the page open.
  // Slot 1 is the wait for a read page, slot 0 for an unread one.
  if (PageWords.AutoWaitElapsed < Text.AutoWaits[PageReadFlag ? 1 : 0] || SNDisVoicePlaying(-1)) {
    SCRstepWait();
    return;
  }
  w.waitIconShown = 0;
  finish();
}

// Manual: the advance key, which must first be released when it was held as the wait began.
void manualWait(MsgWindow& w, int32_t d) {
  const uint32_t advance = MsgKeys.MsgKeyMasks[MSGKEY_ADVANCE];
  const bool allowed = MsgKeys.MsgKeyOptions & 0x02;
  const bool press = allowed && (Input.BtnRepeatSlow & advance) && !buttonClaimsDecide();
  // First run of the wait. A press already active here belongs to what came before and must not
  // turn this page.
  if (!w.waitIconShown && !w.waitKeyState) {
    w.waitKeyState = press ? 1 : 0;
    showIcon(w, d);
  }
  if (w.waitKeyState) {
    // The run that sees the release still waits; only a later press ends the page.
    if (allowed && !(Input.BtnRepeatSlow & advance) && !buttonClaimsDecide()) w.waitKeyState = 0;
    SCRstepWait();
    return;
  }
  if (!press) {
    SCRstepWait();
    return;
  }
  w.waitKeyState = 0;
  w.waitIconShown = 0;
  finish();
}

}  // namespace

void PGEplaceWaitIcon(MsgWindow& w, int32_t d) {
  const Cell* c = SCRcell(w.id);
  const uint32_t place = uint32_t(w.waitPosMode);
  // Adds up one coordinate in 64 bits and saturates it. Bits 3 with offset 10 and cell position
  // 100 give 110, the text cursor being left out.
  const auto axis = [&](uint32_t bits, int32_t offset, int32_t cursor, int32_t cellPos) {
    int64_t v = 0;
    if (bits & 1) v += offset;
    if (!(bits & 2)) v += cursor / d;
    if (!(bits & 4) && c) v += cellPos;
    return HOSTsat32(v);
  };
  // The low byte of the place mode rules x, the next byte y.
  w.waitIconX = axis(place & 0xFF, w.waitOffsetX, w.cursorX, c ? c->x : 0);
  w.waitIconY = axis((place >> 8) & 0xFF, w.waitOffsetY, w.cursorY, c ? c->y : 0);
  const int32_t page = openPage();
  // Bits 8..11 of the page's flags choose the icon, so flags of 0x300 give state 3.
  w.waitIconState = page < 0 ? 0 : int32_t((uint32_t(PageIndex.PageFlags[page]) >> 8) & 0xF);
}

void PGEpageEnd(int32_t window, int32_t wait) {
  const bool replaying = SCRreplayGuard();
  if (replaying) window = Text.ReplayWindowId;
  const int32_t index = TXTfindWindow(window);
  MsgWindow& w = Text.MsgWindowTable[index];
  const Cell* windowCell = SCRcell(w.id);
  // A window cell with the halving effect has its text cursor divided by 2, unless the scale lock
  // is on.
  const int32_t d = windowCell && windowCell->effect == EFFECT_VALUE_HALVE && TXTscaleLock() == 0 ? 2 : 1;
  if (replaying) HSTendReplay();
  const int32_t x = w.cursorX / d, y = w.cursorY / d;
  Text.MsgTextRect = {{Rect{x, y, x, y}, Rect{x, y, x, y}}};
  // A replayed page leaves before the read mark, the current window and the wait are touched.
  if (replaying) return;
  TXTapplyCancels();
  const int32_t page = openPage();
  if (page >= 0 && !SAVisPageRead(page)) SAVmarkPageRead(page);
  if (Engine.EngineFlags & ENG_SKIP_ACTIVE) Frame.BreakTickLoop = 1;
  if (Cell* thread = SCRthreadCell()) thread->msgWindow = index;
  Text.CurMsgWindow = index;
  Text.CurMsgCell = w.id;
  // Closes the page without a yield, unlike finish(), so the step is not given up here.
  if (wait == 0) {
    w.waitKeyState = 0;
    w.waitIconShown = 0;
    PageWords.CurPageEntry = -1;
    return;
  }
  if (TXTwaitForHiding(w)) return;
  // Skipping waits for no key or voice, but still yields once per page through finish().
  if (Engine.EngineFlags & ENG_SKIP_ACTIVE) {
    w.waitKeyState = 0;
    w.waitIconShown = 0;
    finish();
    return;
  }
  if (Engine.EngineFlags & ENG_AUTO_ACTIVE) autoWait(w, d);
  else manualWait(w, d);
}

void PGEcmdIPageEnd(ArgCursor* cursor) {
  int32_t window = 0, wait = 1;
  SCRreadArgs(cursor, window, wait);
  PGEpageEnd(window, wait);
}
