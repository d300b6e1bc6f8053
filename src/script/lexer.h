// Script compiler, lexical layer: lines, blanks and comments, tokens, command lookup by parser
// state, and the macro name tables.
#pragma once
#include <cstdint>
#include <vector>

enum : int32_t { LINE_BUFFER_SIZE = 8192 };
enum : int32_t {
  LINE_END_OF_TEXT = 0,
  LINE_HASH = 0x10,
  LINE_INCLUDE = 0x11,
  LINE_INCDEF = 0x12,
  LINE_DEFINE = 0x13,
  LINE_LABEL = 0x20,
  LINE_AT = 0x30,
  LINE_BLOCK = 0x40,
  LINE_OTHER = 0xFF,
};
enum : uint32_t { BLANK_COMMA = 0x1, BLANK_SPACE = 0x2, BLANK_TAB = 0x4, BLANK_LINE_END = 0x8, BLANK_COMMENT = 0x10 };

const char* SCRskipBlanks(const char* text, uint32_t mask);
// Copies the next non-blank line (without its line end) into lineBuffer, which holds
// LINE_BUFFER_SIZE bytes; the start of the line after it.
const char* SCRreadLine(const char* text, char* lineBuffer, int32_t* outKind);
int32_t SCRtokenLength(const char* text);
// The longest command name usable in state that the text starts with; 1 with its row, or 0.
int SCRfindCommand(int32_t* outIndex, uint32_t state, const char* text);
int32_t SCRidentLength(const char* text);

// Chained hash of names pointing into text that stays alive; buckets 0..4013 used.
struct MacroItem {
  int32_t next;  // item index, -1 = end of chain
  const char* name;
  int32_t length;
  int32_t value;
};
struct MacroHash {
  std::vector<MacroItem> items;
  int32_t capacity = 0;
  std::vector<int32_t> buckets;
};
extern MacroHash MacroTable;

int SCRhashAlloc(MacroHash& hash, int32_t items, int32_t buckets);
int SCRhashInsert(MacroHash& hash, const char* name, int32_t value);
void SCRhashClear(MacroHash& hash);
// The value of a macro name: the global macro table (script slots hold no define items here).
int SCRfindMacro(int32_t* outValue, int32_t slot, const char* name);
