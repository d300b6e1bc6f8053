// Message blocks: "{" selects a window, MsgOut types its text with the typewriter, "}" lets go.
#include "text/message_output.h"

#include "text/page_read.h"
#include "script/register_file.h"
#include "host/codepage.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/renderer.h"

namespace {

// Types message text into a window over many calls. The open command picks the window and its
// typing speed and stores the window index in the thread cell, from which TXTbeginCode selects it
// again for each MsgOut call. One MsgOut call draws at most one character or waits a frame, and
// the thread cell's textCursor carries the position to the next call. The close command leaves no
// window selected.
bool registerText(int32_t reg, std::string& text) {
  char buffer[MSG_TEXT_BYTES];
  if (!REGreadText(reg, buffer, sizeof buffer)) return false;
  text = buffer;
  return true;
}

}  // namespace

int32_t TXTcharLength(const char* text) {
  if (!text || !text[0]) return 0;
  const uint8_t b = uint8_t(text[0]);
  if ((b == '#' || b == '\\' || HOSTisLeadByte(b)) && text[1]) return 2;
  return 1;
}

bool TXTmessageText(const Instruction& operand, std::string& text) {
  text.clear();
  switch (operand.type) {
    case OPND_REG_STR:
      return registerText(operand.value, text);
    case OPND_LOCAL_STR:
      return SCRlocalText(operand.value, text);
    case OPND_INT:
    case OPND_FLOAT:
    case OPND_STR:
    case OPND_REG:
    case OPND_REG_FLOAT:
    case OPND_LOCAL:
    case OPND_LOCAL_FLOAT: {
      char buffer[MSG_TEXT_BYTES];
      if (!SCRoperandString(operand, buffer, sizeof buffer)) return false;
      text = buffer;
      return true;
    }
    default:
      return false;
  }
}

void TXTcmdBlockOpen(ArgCursor* cursor) {
  int32_t id = 0;
  SCRreadArgs(cursor, id);
  const bool replaying = TXTreplaying();
  if (!replaying) TXTcancelsAndOffsets();
  // A replay still reads the operand, but ReplayWindowId decides. TXTfindWindow gives entry 0 for
  // an unknown id, so the index below is valid in the table.
  if (replaying) id = Text.ReplayWindowId;
  const int32_t index = TXTfindWindow(id);
  if (Cell* thread = SCRthreadCell()) thread->msgWindow = index;
  Text.CurMsgWindow = index;
  MsgWindow& w = Text.MsgWindowTable[index];
  Text.CurMsgCell = w.id;
  w.msPerChar = Text.TextSpeeds[PageReadFlag ? 1 : 0];
  w.waitKeyState = 0;
  w.instantText = 0;
}

void TXTcmdBlockClose(ArgCursor*) {
  if (!TXTreplaying()) TXTcancelsAndOffsets();
  Text.CurMsgWindow = -1;
  Text.CurMsgCell = 0;
}

void TXTcmdMsgOut(ArgCursor* cursor) {
  Instruction operand{};
  SCRreadArgs(cursor, operand);
  Cell* thread = SCRthreadCell();
  if (!thread) return;
  // The run is fetched again on every repeat (the statement's operands are pushed again);
  // textCursor keeps 1 + the offset of the next character, 0 between runs.
  std::string text;
  if (!TXTmessageText(operand, text)) return;
  size_t pos = thread->textCursor > 0 ? size_t(thread->textCursor - 1) : 0;
  // Empty text ends the run here, as does text that has become shorter than the stored position.
  if (pos >= text.size()) {
    thread->textCursor = 0;
    return;
  }
  TXTbeginCode();
  MsgWindow* w = TXTwindow();
  if (!w) return;
  Cell* windowCell = TXTwindowCell();
  const int32_t d = w->msPerChar;
  const bool fastForward = (MsgKeys.MsgKeyOptions & 0x01) &&
                           (Input.BtnRepeatSlow & MsgKeys.MsgKeyMasks[MSGKEY_FAST_FORWARD]);
  const bool now = d <= 0 || fastForward || w->instantText || (Engine.EngineFlags & ENG_SKIP_ACTIVE) ||
                   TXTreplaying();
  // Time gathers in the window cell until it reaches d. With d = 40 and a 16 ms frame, three waits
  // bring waitMs to 48, a character is drawn, and the 8 left over count towards the next one.
  if (!now && windowCell && d > windowCell->waitMs) {
    windowCell->waitMs += Frame.FramePeriodMs;
    thread->textCursor = int32_t(pos + 1);
    SCRstepWait();
    return;
  }
  const int32_t n = TXTcharLength(text.c_str() + pos);
  const std::string one = text.substr(pos, size_t(n));
  TXTdrawText(one.c_str());
  // A character drawn early, as in fast forward, leaves a waitMs below d as it is, so the
  // subtraction cannot make it negative.
  if (windowCell) {
    if (d <= 0)
      windowCell->waitMs = 0;
    else if (windowCell->waitMs >= d)
      windowCell->waitMs -= d;
  }
  TXTtouchCell();
  pos += size_t(n);
  if (pos < text.size() && pos < size_t(INT32_MAX)) {
    thread->textCursor = int32_t(pos + 1);
    SCRstepRepeat();
  } else {
    thread->textCursor = 0;
  }
}
