// The script register file: 5000 words that scripts, text and every subsystem read and write.
#pragma once
#include <cstddef>
#include <cstdint>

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
// Inline: every register operand and assignment of a script goes through them.
inline int32_t REGget(int32_t reg) { return reg >= 0 && reg < REG_COUNT ? Registers.RegisterFile[reg] : 0; }
inline bool REGtryGet(int32_t reg, int32_t* out) {
  if (reg < 0 || reg >= REG_COUNT) return false;
  if (out) *out = Registers.RegisterFile[reg];
  return true;
}
inline void REGset(int32_t reg, int32_t value) {
  if (reg >= 0 && reg < REG_COUNT) Registers.RegisterFile[reg] = value;
}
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
// One byte of the table as text storage sees it (four a register, lowest first); outside it
// nothing is written.
void REGsetByte(int64_t pos, uint8_t b);
// Stores a NUL-terminated text into as many registers as it needs (the register copies of
// names and labels that the flow commands make); stops at the end of the table.
void REGwriteText(int32_t reg, const char* text);
