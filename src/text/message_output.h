// Message blocks: "{" selects a window, MsgOut types its text with the typewriter, "}" lets go.
#pragma once
#include <cstdint>
#include <string>

#include "script/instruction.h"

enum : int32_t { MSG_TEXT_BYTES = 4096 };

// The text an operand of MsgOut stands for; false for an operand type that gives none.
bool TXTmessageText(const Instruction& operand, std::string& text);
// Byte length of the character at text: "#" or "\" with the next byte, a lead byte with its
// trail byte, or one byte; 0 at the terminator.
int32_t TXTcharLength(const char* text);

void TXTcmdBlockOpen(ArgCursor* cursor);
void TXTcmdBlockClose(ArgCursor* cursor);
void TXTcmdMsgOut(ArgCursor* cursor);
