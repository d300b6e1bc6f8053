// The script register file.
#include "gamestate/registers.h"

RegisterState Registers;

int32_t REGget(int32_t reg) { return reg >= 0 && reg < REG_COUNT ? Registers.RegisterFile[reg] : 0; }

void REGset(int32_t reg, int32_t value) {
  if (reg >= 0 && reg < REG_COUNT) Registers.RegisterFile[reg] = value;
}
