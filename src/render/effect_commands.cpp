// The script commands that give a cell an effect and set or read its parameters.
#include "render/effect_commands.h"

#include "render/kernels/effect_records.h"
#include "script/command_api.h"

namespace {

constexpr int32_t kSpriteCells = 1500;  // cells 0 to 1499; 1500 is the main script thread

Cell* spriteCell(int32_t n) { return n >= 0 && n < kSpriteCells ? SCRcell(n) : nullptr; }

}  // namespace

void CELcmdExtDraw(ArgCursor* cursor) {
  int32_t cell = -1, mode = -1;
  SCRreadArgs(cursor, cell, mode);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(cell);
  if (mode == -1) {
    if (!c) {
      EFPpurge();
      return;
    }
    c->effectHandle = EFPrelease(c->effectHandle);
    c->effect = 0;
  } else {
    if (!c) return;
    c->effectHandle = EFPacquire(cell);
    c->effect = int32_t(uint32_t(mode) + 1u);
  }
  c->changed = 1;
}

void CELcmdExtPrm(ArgCursor* cursor) {
  int32_t cell = -1, index = -1, value = 0, op = 0;
  SCRreadArgs(cursor, cell, index, value, op);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(cell);
  if (!c || index < 0 || index >= EFFECT_PARAM_COUNT) return;
  if (op == 255) {
    REGset(value, EFPparamOp(c->effectHandle, index, value, 255));
    return;
  }
  EFPparamOp(c->effectHandle, index, value, op);
  c->changed = 1;
}
