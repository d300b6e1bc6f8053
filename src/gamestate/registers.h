// The script register file and the register commands.
#pragma once
#include <cstddef>
#include <cstdint>

struct ArgCursor;

enum : int32_t {
  REG_COUNT = 5000,
  REG_SAVED_COUNT = 2000,
  REG_VOL_BGM = 1,
  REG_VOL_SE = 2,
  REG_VOL_VOICE = 3,
  REG_CURSOR_KIND = 4,
  REG_TEXT_OPTION = 8,
  REG_SMOOTH = 9,
  REG_QUIT = 10,
  REG_MSG_SETTINGS = 15,
  REG_PAGE_HOOK = 23,
  REG_PAGE_HOOK_MASK = 24,
  REG_MODE_CHANGED = 31,
  REG_LOOP_SOUND = 40,
  REG_THUMB_ENABLE = 160,
};

struct RegisterState {
  int32_t RegisterFile[REG_COUNT] = {};
  void reset() { *this = RegisterState{}; }
};
extern RegisterState Registers;

// The one checked access to the table: a register outside 0..4999 reads as absent (0 from
// REGget, false from REGtryGet with out untouched) and is never written.
int32_t REGget(int32_t reg);
bool REGtryGet(int32_t reg, int32_t* out);
void REGset(int32_t reg, int32_t value);
// Float view of a register's bits.
bool REGtryGetFloat(int32_t reg, float* out);
void REGsetFloat(int32_t reg, float value);

// Text stored from register reg (four bytes a register, lowest byte first) up to its NUL or
// the end of the table, cut to capacity - 1 bytes; false when reg lies outside the table.
bool REGreadText(int32_t reg, char* buffer, size_t capacity);
// Byte length of the text stored from reg (to the end of the table at most).
int32_t REGtextLength(int32_t reg);
// Writes exactly 4 * count bytes from reg: the first 4 * count - 1 bytes of buffer (bufferSize
// bytes are readable, the rest reads as 0), the last byte 0, and a lead byte left at the
// second-to-last position 0 as well; registers outside the table are not written.
void REGstoreText(int32_t reg, int32_t count, const char* buffer, size_t bufferSize);
// Stores a NUL-terminated text into as many registers as it needs (the register copies of
// names and labels that the flow commands make); stops at the end of the table.
void REGwriteText(int32_t reg, const char* text);

// Loads a data file of the kind "Dat" into registers from destination; bytes copied, 0 on failure.
int32_t REGloadFile(int32_t destination, int32_t maxBytes, const char* name, uint32_t offset);

// Run functions of the register commands.
void REGcmdRegSet(ArgCursor* cursor);
void REGcmdRegSetStr(ArgCursor* cursor);
void REGcmdRegSetNum(ArgCursor* cursor);
void REGcmdRegLoad(ArgCursor* cursor);
void REGcmdRegPrintf(ArgCursor* cursor);
void REGcmdRegCopy(ArgCursor* cursor);
void REGcmdRegFill(ArgCursor* cursor);
void REGcmdRegStrLen(ArgCursor* cursor);
void REGcmdRegStrCut(ArgCursor* cursor);
void REGcmdRegCalc(ArgCursor* cursor);

// The number text of RegSetNum (without the store), for tests and the formatters.
void REGformatNumber(char* out, size_t capacity, int32_t value, int32_t fullWidth, int32_t width, int32_t radix,
                     int32_t isSigned);
