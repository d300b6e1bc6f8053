// Message-window commands: player keys, hiding the windows with their cells, the pointer-hide
// word, smooth text, the settings exchange, and edits of text rectangles, faces and voices.
#pragma once
#include <cstdint>

struct ArgCursor;
struct MsgWindow;

enum : int32_t { MSG_HIDE_CELLS = 32 };

struct MsgHideListState {
  int32_t MsgHideList[MSG_HIDE_CELLS][2]{};  // cell, mode
  int32_t MsgHideCount = 0;
  int32_t MsgHideRequest = 0;
  int32_t MsgShowRequest = 0;
  int32_t SavedTextScaleLock = 0;
  void reset() { *this = MsgHideListState{}; }
};
extern MsgHideListState MsgHide;

// The hide and show steps a pending request makes (also used by the page wait).
void TXThideWindows();
void TXTshowWindows();
// The page waits' share of hiding: a pending show or hide request is carried out, and while the
// windows are hidden or a menu holds the wait, the wait goes on with the latch set. True when
// the statement waits (STEP_WAIT set); a window exempt from hiding never waits here.
bool TXTwaitForHiding(MsgWindow& w);
// The common op codes on one target value; the register op stores t instead.
void TXTapplyOp(int32_t op, int32_t& t, int32_t v);
// Exchanges the eight message settings with registers (mode 0: to registers, 1: from them).
int32_t TXTsyncSettings(int32_t mode, const int32_t (&regs)[8]);

void TXTcmdMsgKeySet(ArgCursor* cursor);
void TXTcmdMsgKeySts(ArgCursor* cursor);
void TXTcmdMsgCSet(ArgCursor* cursor);
void TXTcmdMsgCReset(ArgCursor* cursor);
void TXTcmdMsgHideGet(ArgCursor* cursor);
void TXTcmdMsgHideSet(ArgCursor* cursor);
void TXTcmdMsgHideUpd(ArgCursor* cursor);
void TXTcmdMsgHideReset(ArgCursor* cursor);
void TXTcmdCurHideGet(ArgCursor* cursor);
void TXTcmdCurHideSet(ArgCursor* cursor);
void TXTcmdMsgSmooth(ArgCursor* cursor);
void TXTcmdMsgRect(ArgCursor* cursor);
void TXTcmdMsgFace(ArgCursor* cursor);
void TXTcmdMsgVoice(ArgCursor* cursor);
