// The commands that reach the system's user interface: ending the game, message boxes and the
// window menu.
#include "gamestate/system_commands.h"

#include "gamestate/settings.h"
#include "host/clock.h"
#include "host/codepage.h"
#include "host/window.h"
#include "script/command_api.h"
#include "script/flow_blocks.h"

SystemBoxHook SYSmessageBoxHook = nullptr;

namespace {

// "ゲームを終了します" and "よろしいですか？" in Shift-JIS, each ended by a line break.
const char kQuitQuestion[] =
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n"
    "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81\x48\n";

int32_t showBox(const char* text, uint32_t style) {
  const int32_t answer = SYSmessageBoxHook ? SYSmessageBoxHook(text, CFGboxCaption(), style) : 0;
  // The time spent in the box is not caught up.
  if (SCRrestartClockHook) SCRrestartClockHook(HOSTnowMs());
  return answer;
}

}  // namespace

void SYSboxStyle(uint32_t style, int32_t& icon, int32_t& buttons, int32_t& defaultButton) {
  const uint32_t i = style & 0xFF, b = (style >> 8) & 0xFF, d = (style >> 16) & 0xFF;
  icon = i == 1 || i == 2 ? HOST_ICON_INFO : i == 3 ? HOST_ICON_WARNING : HOST_ICON_NONE;
  buttons = b == 2 ? HOST_BUTTONS_OK_CANCEL : b == 3 ? HOST_BUTTONS_YES_NO : b == 4 ? HOST_BUTTONS_YES_NO_CANCEL
                                                                                 : HOST_BUTTONS_OK;
  defaultButton = d == 1 ? 1 : d == 2 ? 2 : 0;
}

std::string SYSexpandBoxText(int32_t reg) {
  std::string out;
  if (reg < 0 || reg >= REG_COUNT) return out;
  const int64_t end = int64_t(REG_COUNT) * 4;
  const auto byteAt = [](int64_t pos) {
    return uint8_t(uint32_t(Registers.RegisterFile[pos / 4]) >> (8 * (pos % 4)));
  };
  const size_t room = MSGBOX_TEXT_BYTES - 1;
  for (int64_t p = int64_t(reg) * 4; p < end && out.size() < room;) {
    const uint8_t b = byteAt(p);
    if (b == 0) break;
    if (HOSTisLeadByte(b)) {
      // A pair is copied whole or not at all; a lead byte before the terminator ends the text.
      if (p + 1 >= end || byteAt(p + 1) == 0 || out.size() + 2 > room) break;
      out += char(b);
      out += char(byteAt(p + 1));
      p += 2;
      continue;
    }
    if (b == '\\') {
      if (p + 1 >= end || byteAt(p + 1) == 0) break;
      const uint8_t next = byteAt(p + 1);
      if (HOSTisLeadByte(next)) {
        ++p;
        continue;
      }
      out += next == 'n' || next == 'N' ? '\n' : char(next);
      p += 2;
      continue;
    }
    out += char(b);
    ++p;
  }
  return out;
}

void SYScmdGameEnd(ArgCursor* cursor) {
  int32_t ask = 0;
  SCRreadArgs(cursor, ask);
  if (REGget(REG_QUIT) == 0) {
    if (ask != 0 && showBox(kQuitQuestion, 0x203) == MSGBOX_ANSWER_CANCEL) return;
    REGset(REG_QUIT, 1);
  }
  SCRstepWait();
}

void SYScmdMsgBox(ArgCursor* cursor) {
  int32_t style = 0, textReg = -1, resultReg = -1;
  SCRreadArgs(cursor, style, textReg, resultReg);
  const std::string text = SYSexpandBoxText(textReg);
  REGset(resultReg, showBox(text.c_str(), uint32_t(style)));
}

// No window menu here: the operands are read and nothing is posted.
void SYScmdWinMenu(ArgCursor* cursor) {
  int32_t values[9] = {};
  for (int32_t& v : values) SCRreadArg(cursor, v);
}
