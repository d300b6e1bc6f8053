// Message-window commands: player keys, hiding the windows with their cells, the pointer-hide
// word, smooth text, the settings exchange, and edits of text rectangles, faces and voices.
#include "text/msg_commands.h"

#include "render/soft_cursor.h"
#include "script/register_file.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/value_op.h"
#include "text/voice_settings.h"
#include "script/frame_state.h"
#include "text/characters.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/settings.h"
#include "text/text_hooks.h"

// Carries out the script commands that adjust message display. Hiding takes two steps:
// TXTcmdMsgHideSet only records a request in MsgHide, and TXTcmdMsgHideUpd or a page wait through
// TXTwaitForHiding later applies it to the listed cells, with Engine.MsgHideState telling whether
// they are hidden now. The edits of rectangles, faces and voices share TXTapplyOp for their op
// codes. Commands with arguments read them before testing the replay guard, so a replay consumes
// them too.
MsgHideListState MsgHide;

namespace {

// The target of MsgRect and MsgVoice: bits 20-23 of id equal to 1 name the history group.
bool historyGroup(int32_t id) { return ((uint32_t(id) >> 20) & 0xF) == 1; }

void applyAll(int32_t op, int32_t* targets, const int32_t* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) TXTapplyOp(op, targets[i], values[i]);
}

}  // namespace

void TXTapplyOp(int32_t op, int32_t& t, int32_t v) { SCRvalueOpOrRead(op, t, v); }

void TXThideWindows() {
  const int32_t request = MsgHide.MsgHideRequest;
  for (int32_t i = 0; i < MsgHide.MsgHideCount; ++i) {
    Cell* c = SCRcell(MsgHide.MsgHideList[i][0]);
    if (!c) continue;
    // Pushes the visibility for TXTshowWindows to pop; with three values already stored the push
    // is dropped. Hide request 2 skips the push and show request 2 skips the pop, so the two
    // belong together.
    if (request != 2 && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->visible;
    c->visible = 0;
    c->changed = 1;
  }
  Engine.MsgHideState = request;
  // TXTshowWindows puts this scale lock back, so a change made while the windows are hidden does
  // not last.
  MsgHide.SavedTextScaleLock = TXTscaleLock();
  MsgHide.MsgHideRequest = 0;
  Frame.FullRedrawRequest = 1;
}

void TXTshowWindows() {
  const int32_t request = MsgHide.MsgShowRequest;
  for (int32_t i = 0; i < MsgHide.MsgHideCount; ++i) {
    Cell* c = SCRcell(MsgHide.MsgHideList[i][0]);
    if (!c) continue;
    // Mode 0 hides the cell and mode 1 shows it whatever it was before; another mode, such as the
    // default -1, takes back the visibility pushed by the hide.
    const int32_t mode = MsgHide.MsgHideList[i][1];
    if (mode == 0) {
      c->visible = 0;
    } else if (mode == 1) {
      c->visible = 1;
    } else if (request != 2 && c->showDepth > 0 && c->showDepth <= 3) {
      c->visible = c->showStack[--c->showDepth];
    }
    c->changed = 1;
  }
  MsgHide.MsgShowRequest = 0;
  Engine.MsgHideState = 0;
  Frame.FullRedrawRequest = 1;
  TXTscaleLock() = MsgHide.SavedTextScaleLock;
}

bool TXTwaitForHiding(MsgWindow& w) {
  if (w.windowFlags & MSGWIN_NO_HIDE) return false;
  // At most one request is served per call, and after serving it the statement still waits one
  // more step.
  if (MsgHide.MsgHideCount > 0) {
    if (Engine.MsgHideState != 0 && MsgHide.MsgShowRequest) {
      TXTshowWindows();
      w.waitKeyState = 0;
      SCRstepWait();
      return true;
    }
    if (Engine.MsgHideState == 0 && MsgHide.MsgHideRequest) {
      TXThideWindows();
      w.waitKeyState = 1;
      SCRstepWait();
      return true;
    }
  }
  // Bits 16-23 of CursorHideFlag hold the wait even when no cell is listed: 0x00010000 does,
  // 0x00000001 does not.
  if ((Engine.CursorHideFlag & 0x00FF0000u) || Engine.MsgHideState != 0) {
    w.waitKeyState = 1;
    SCRstepWait();
    return true;
  }
  return false;
}

// Entries 0 to 3 of regs use index 0 of the speeds, which TXTcmdBlockOpen takes for a page not
// read before, and entries 4 to 7 use index 1. A negative register number skips its setting in
// both directions, and a mode other than 0 or 1 changes nothing.
int32_t TXTsyncSettings(int32_t mode, const int32_t (&regs)[8]) {
  if (mode != 0 && mode != 1) return 0;
  uint32_t& voice = VoiceSettings.VoiceWaitWord;
  uint32_t& eng = Engine.EngineFlags;
  const auto word = [&](int32_t reg, int32_t& value) {
    if (reg < 0) return;
    if (mode == 0)
      REGset(reg, value);
    else
      value = REGget(reg);
  };
  const auto bit = [&](int32_t reg, uint32_t& w, uint32_t mask) {
    if (reg < 0) return;
    if (mode == 0)
      REGset(reg, (w & mask) ? 1 : 0);
    else if (REGget(reg))
      w |= mask;
    else
      w &= ~mask;
  };
  word(regs[0], Text.TextSpeeds[0]);
  word(regs[1], Text.AutoWaits[0]);
  bit(regs[2], voice, 0x1);
  bit(regs[3], eng, ENG_SKIP_UNREAD);
  word(regs[4], Text.TextSpeeds[1]);
  word(regs[5], Text.AutoWaits[1]);
  bit(regs[6], voice, 0x2);
  bit(regs[7], eng, 0x20);
  return 0;
}

void TXTcmdMsgKeySet(ArgCursor* cursor) {
  int32_t masks[6];
  // Starting from the current masks means that an argument SCRreadArg leaves untouched keeps its
  // mask.
  for (int i = 0; i < 6; ++i) masks[i] = int32_t(MsgKeys.MsgKeyMasks[i]);
  for (int32_t& m : masks) SCRreadArg(cursor, m);
  if (SCRreplayGuard()) return;
  for (int i = 0; i < 6; ++i) MsgKeys.MsgKeyMasks[i] = uint32_t(masks[i]);
}

// Op 1 sets bits, 2 clears them, 3 copies the word to the register numbered value, and another op
// replaces the word. From the initial 0xCF, op 2 with value 1 gives 0xCE, which ends the
// fast-forward key's effect in TXTcmdMsgOut.
void TXTcmdMsgKeySts(ArgCursor* cursor) {
  int32_t value = 0, op = 0;
  SCRreadArgs(cursor, value, op);
  if (SCRreplayGuard()) return;
  uint32_t& o = MsgKeys.MsgKeyOptions;
  if (op == 1)
    o |= uint32_t(value);
  else if (op == 2)
    o &= ~uint32_t(value);
  else if (op == 3)
    REGset(value, int32_t(o));
  else
    o = uint32_t(value);
}

void TXTcmdMsgCSet(ArgCursor* cursor) {
  int32_t cell = 0, mode = -1;
  SCRreadArgs(cursor, cell, mode);
  if (SCRreplayGuard()) return;
  // A cell already listed keeps its entry and its old mode; to change the mode, TXTcmdMsgCReset
  // has to remove it first.
  for (int32_t i = 0; i < MsgHide.MsgHideCount; ++i)
    if (MsgHide.MsgHideList[i][0] == cell) return;
  if (MsgHide.MsgHideCount >= MSG_HIDE_CELLS) return;
  MsgHide.MsgHideList[MsgHide.MsgHideCount][0] = cell;
  MsgHide.MsgHideList[MsgHide.MsgHideCount][1] = mode;
  ++MsgHide.MsgHideCount;
}

void TXTcmdMsgCReset(ArgCursor* cursor) {
  int32_t cell = 0;
  SCRreadArgs(cursor, cell);
  if (SCRreplayGuard()) return;
  if (cell == -1) {
    MsgHide.MsgHideCount = 0;
    return;
  }
  for (int32_t i = 0; i < MsgHide.MsgHideCount; ++i) {
    if (MsgHide.MsgHideList[i][0] != cell) continue;
    for (int32_t j = i; j + 1 < MsgHide.MsgHideCount; ++j) {
      MsgHide.MsgHideList[j][0] = MsgHide.MsgHideList[j + 1][0];
      MsgHide.MsgHideList[j][1] = MsgHide.MsgHideList[j + 1][1];
    }
    --MsgHide.MsgHideCount;
    return;
  }
}

void TXTcmdMsgHideGet(ArgCursor* cursor) {
  int32_t reg = -1;
  SCRreadArgs(cursor, reg);
  if (SCRreplayGuard()) return;
  REGset(reg, Engine.MsgHideState);
}

// Values 0 and 128 ask for showing, 129 and the rest for hiding; 128 and 129 are the forms that
// leave showStack alone.
void TXTcmdMsgHideSet(ArgCursor* cursor) {
  int32_t v = 0;
  SCRreadArgs(cursor, v);
  if (SCRreplayGuard()) return;
  if (v == 0)
    MsgHide.MsgShowRequest = 1;
  else if (v == 128)
    MsgHide.MsgShowRequest = 2;
  else if (v == 129)
    MsgHide.MsgHideRequest = 2;
  else
    MsgHide.MsgHideRequest = 1;
}

// A request that does not fit the present state, such as a show while nothing is hidden, stays
// pending.
void TXTcmdMsgHideUpd(ArgCursor*) {
  if (SCRreplayGuard() || MsgHide.MsgHideCount == 0) return;
  if (Engine.MsgHideState != 0 && MsgHide.MsgShowRequest)
    TXTshowWindows();
  else if (Engine.MsgHideState == 0 && MsgHide.MsgHideRequest)
    TXThideWindows();
}

void TXTcmdMsgHideReset(ArgCursor*) {
  MsgHide.MsgHideCount = 0;
  MsgHide.MsgHideRequest = 0;
  MsgHide.MsgShowRequest = 0;
  Engine.MsgHideState = 0;
  Engine.CursorHideFlag = 0;
  // Forgetting the drawn cursor spares the full redraw its disappearance would ask for.
  SoftCursors.SoftCursorShown = 0;
}

void TXTcmdCurHideGet(ArgCursor* cursor) {
  int32_t reg = -1;
  SCRreadArgs(cursor, reg);
  if (SCRreplayGuard()) return;
  REGset(reg, int32_t(Engine.CursorHideFlag));
}

void TXTcmdCurHideSet(ArgCursor* cursor) {
  int32_t v = 0;
  SCRreadArgs(cursor, v);
  if (SCRreplayGuard()) return;
  Engine.CursorHideFlag = uint32_t(v);
}

void TXTcmdMsgSmooth(ArgCursor* cursor) {
  int32_t v = -1;
  SCRreadArgs(cursor, v);
  if (SCRreplayGuard()) return;
  if (v == 0 || v == 1) {
    REGset(REG_SMOOTH, v);
    TXTsetSmooth(v);
    TextSettings.SmoothTextOff = v == 0 ? 1 : 0;
  } else if (v == 128) {
    // Hiding and showing use this same word, so there is one saved lock and not a stack of them.
    MsgHide.SavedTextScaleLock = TXTscaleLock();
  } else if (v == 129) {
    TXTscaleLock() = MsgHide.SavedTextScaleLock;
  }
}

void TXTcmdMsgRect(ArgCursor* cursor) {
  int32_t id = 0, op = 0, v[4] = {-1, -1, -1, -1};
  SCRreadArgs(cursor, id, op);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  if (SCRreplayGuard()) return;
  // With id 0x00110003, bits 20-23 are 1 for the history group, k is 1 for the first and last
  // positions, and 3 is the history index. A k above 1 has no rectangle.
  const int32_t k = int32_t((uint32_t(id) >> 16) & 0xF);
  if (k > 1) return;
  TextRects* rects = historyGroup(id) ? TXThistoryRects(id & 0xFFFF) : &Text.MsgTextRect;
  if (!rects) return;
  Rect& r = rects->r[k];
  int32_t t[4] = {r.left, r.top, r.right, r.bottom};
  applyAll(op, t, v, 4);
  r = {t[0], t[1], t[2], t[3]};
}

void TXTcmdMsgFace(ArgCursor* cursor) {
  int32_t op = 0, v[2] = {-1, -1};
  SCRreadArgs(cursor, op);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;
  applyAll(op, Text.ShownFace, v, 2);
}

void TXTcmdMsgVoice(ArgCursor* cursor) {
  int32_t id = 0, op = 0, v[4] = {-1, -1, -1, -1};
  SCRreadArgs(cursor, id, op);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  if (SCRreplayGuard()) return;
  int32_t* record = historyGroup(id) ? TXThistoryVoice(id & 0xFFFF) : Text.MsgVoiceRecord;
  if (record) applyAll(op, record, v, 4);
}
