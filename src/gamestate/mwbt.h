// Message-window buttons: cells whose pictures follow the pointer through a hit-test cell whose
// pixels carry button numbers; the button under the pointer comes back in register 94.
#pragma once
#include <cstdint>

struct ArgCursor;

enum : int32_t { MWBT_BUTTONS = 32 };
enum : int32_t {
  REG_MWBT_PRESENT = 90,
  REG_MWBT_RESULT = 94,
  REG_MWBT_PREVIOUS = 95,
  REG_MWBT_OFF = 96,
  REG_MWBT_STATE2 = 97,
  REG_MWBT_STATE3 = 98,
};
enum : uint32_t { MWBT_MOVE_SOUND = 0x40000 };

struct MwbtButton {
  int32_t cell;
  int32_t imageBase;
  int32_t hitCell;
};

struct MwbtState {
  MwbtButton MwbtTable[MWBT_BUTTONS]{};
  void reset() { *this = MwbtState{}; }
};
extern MwbtState Mwbt;

// A button's state 0 to 3 from registers 90, 96, 97 and 98.
int32_t MWBTstate(int32_t button);
// One update of buttons 0 to count - 1 (count cut to the table).
void MWBTupdate(int32_t count, const uint32_t (&masks)[4], uint32_t flags);

void MWBTcmdSet(ArgCursor* cursor);
void MWBTcmdUpdate(ArgCursor* cursor);
