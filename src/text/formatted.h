// Formatted text into any surface through a temporary message window and cell, and SPrintf.
#pragma once
#include <cstdint>
#include <string>

#include "script/instruction.h"

enum : int32_t { PRINTF_ARGS = 16, PRINTF_OUTPUT_BYTES = 4095 };

// Where and how TXTprintfSurface draws.
struct TextBox {
  int32_t surface = 0;
  int32_t textX = 0, textY = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t trimmed = 1;
  int32_t font = 0, cellWidth = -1, cellHeight = -1;
  int32_t smooth = 1;
  int32_t colour = 0, ringFirst = -1, ringLast = -1, outlineColour = 0, backColour = -1;
};

// The format with up to 16 raw script operands, at most 4095 bytes.
std::string TXTformat(const char* format, const Instruction* args, int32_t argCount);
// Draws already formatted text: line breaks at CR, LF, CR LF and LF CR.
void TXTdrawBox(const TextBox& box, const std::string& text);
void TXTprintfSurface(const TextBox& box, const char* format, const Instruction* args, int32_t argCount);
// The same with C arguments: %c, %d, %i, %u, %x, %X take an int, %s a const char*.
void TXTprintSurfaceA(const TextBox& box, const char* format, ...);
// The same with a UTF-16 format; %s takes a const char16_t*.
void TXTprintSurfaceW(const TextBox& box, const char16_t* format, ...);

void TXTcmdSPrintf(ArgCursor* cursor);
