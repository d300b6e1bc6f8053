// The script commands of the table slots. None has the replay guard: the tables are not part
// of the page state, so a replayed page builds them as the first run did.
#include "render/table_commands.h"

#include "host/diag.h"
#include "render/kernels/palette.h"
#include "render/kernels/table_slots.h"
#include "script/command_api.h"

// Unpacks script operands and hands them to the TBL layer, which holds the tables. An omitted
// operand keeps its initial value, such as slot -1. Only PalGet reads slot memory directly, so it
// checks entry and register ranges itself before copying.
void TBLcmdPalAlloc(ArgCursor* cursor) {
  int32_t slot = -1, count = 0;
  SCRreadArgs(cursor, slot, count);
  TBLallocPalette(slot, count);
}

void TBLcmdPalLoad(ArgCursor* cursor) {
  int32_t slot = -1, reg = -1;
  char name[260] = {};
  SCRreadArgs(cursor, slot, SCRtext(name), reg);
  int32_t count = 0;
  // A failed load leaves the register as it was.
  if (TBLloadPalette(slot, name, &count) && reg >= 0) REGset(reg, count);
}

void TBLcmdPalGet(ArgCursor* cursor) {
  int32_t slot = -1, index = 0, count = 0, reg = 0;
  SCRreadArgs(cursor, slot, index, count, reg);
  const int32_t held = TBLpaletteCount(slot);
  // Asking for nothing is no error, so this leaves before the report, whatever the other operands
  // are.
  if (count == 0) return;
  // The 64-bit sums cannot wrap. Index 250 with count 10 against 256 entries makes 260 and is
  // refused whole, never cut short.
  if (index < 0 || count < 0 || int64_t(index) + count > held || reg < 0 || int64_t(reg) + count > REG_COUNT) {
    DIAGreport("render", "PalGet of %d entries from %d of table slot %d (%d entries) into register %d refused", count,
               index, slot, held, reg);
    return;
  }
  // Past the check count is at least 1, so held is too and the slot has entries to read.
  const uint32_t* entries = reinterpret_cast<const uint32_t*>(TBLslot(slot)->block);
  for (int32_t i = 0; i < count; ++i) REGset(reg + i, int32_t(entries[index + i]));
}

void TBLcmdPalSet(ArgCursor* cursor) {
  int32_t slot = -1, index = 0, colour = 0, type = 0, level = 0;
  SCRreadArgs(cursor, slot, index, colour, type, level);
  TBLsetPaletteEntry(slot, index, uint32_t(colour), type, level);
}

void TBLcmdPalSetGroup(ArgCursor* cursor) {
  int32_t slot = -1, andMask = 0, orBits = 0, match = 0, colour = 0, type = 0, level = 0;
  SCRreadArgs(cursor, slot, andMask, orBits, match, colour, type, level);
  TBLsetPaletteGroup(slot, uint32_t(andMask), uint32_t(orBits), uint32_t(match), uint32_t(colour), type, level);
}

void TBLcmdRelease(ArgCursor* cursor) {
  int32_t slot = -1;
  SCRreadArgs(cursor, slot);
  if (!TBLslot(slot)) {
    DIAGreport("render", "table slot %d does not exist: nothing released", slot);
    return;
  }
  TBLreleaseSlot(slot);
}
