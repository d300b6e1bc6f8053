// The script register file.
#pragma once
#include <cstdint>

enum : int32_t {
  REG_COUNT = 5000,
  REG_TEXT_OPTION = 8,
  REG_SMOOTH = 9,
  REG_QUIT = 10,
  REG_PAGE_HOOK = 23,
  REG_MODE_CHANGED = 31,
};

struct RegisterState {
  int32_t RegisterFile[REG_COUNT] = {};
  void reset() { *this = RegisterState{}; }
};
extern RegisterState Registers;

// A register outside the table reads as 0 and is never written.
int32_t REGget(int32_t reg);
void REGset(int32_t reg, int32_t value);
