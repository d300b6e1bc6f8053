// The commands that reach the system's user interface: ending the game, message boxes and the
// window menu.
#pragma once
#include <cstdint>
#include <string>

struct ArgCursor;

enum : int32_t {
  MSGBOX_TEXT_BYTES = 1024,
  MSGBOX_ANSWER_OK = 0x1000000,
  MSGBOX_ANSWER_CANCEL = 0x2000000,
  MSGBOX_ANSWER_YES = 0x3000000,
  MSGBOX_ANSWER_NO = 0x4000000,
};

// A modal box: Shift-JIS text and caption, and the style word of MsgBox (low byte the icon,
// byte 1 the buttons, byte 2 the default button); the answer as MsgBox stores it. Installed
// from above (the shell's box); unset, every box answers 0.
using SystemBoxHook = int32_t (*)(const char* text, const char* caption, uint32_t style);
extern SystemBoxHook SYSmessageBoxHook;

// The box text of a register text: "\n" and "\N" a line break, "\\" a backslash, a backslash
// before any other character dropped; at most 1023 bytes, never past the register file's end.
std::string SYSexpandBoxText(int32_t reg);
// The host's icon, buttons and default button of a style word.
void SYSboxStyle(uint32_t style, int32_t& icon, int32_t& buttons, int32_t& defaultButton);

void SYScmdGameEnd(ArgCursor* cursor);
void SYScmdMsgBox(ArgCursor* cursor);
void SYScmdWinMenu(ArgCursor* cursor);
