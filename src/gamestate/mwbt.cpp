// Message-window buttons: cells whose pictures follow the pointer through a hit-test cell whose
// pixels carry button numbers; the button under the pointer comes back in register 94.
#include "gamestate/mwbt.h"

#include <algorithm>

#include "platform/display/pattern.h"
#include "render/kernels/kernels.h"
#include "render/screen_commands.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/input_state.h"
#include "sound/sound.h"

// Finds the button under the pointer and gives each button's cell the picture for its state.
// MWBTcmdSet fills the table; MWBTupdate reads the hit cells, filters the result by the registers
// and masks, and leaves it as one bit in the result register, keeping the last one in the previous
// register.
MwbtState Mwbt;

// State 3 wins over 2, and both win over mere presence. The button must be 0 to 31, as it is a
// shift count.
int32_t MWBTstate(int32_t button) {
  const uint32_t bit = 1u << button;
  if (uint32_t(REGget(REG_MWBT_STATE3)) & bit) return 3;
  if (uint32_t(REGget(REG_MWBT_STATE2)) & bit) return 2;
  const uint32_t present = uint32_t(REGget(REG_MWBT_PRESENT)) & ~uint32_t(REGget(REG_MWBT_OFF));
  return present & bit ? 1 : 0;
}

void MWBTupdate(int32_t count, const uint32_t (&masks)[4], uint32_t flags) {
  count = std::clamp(count, 0, int32_t(MWBT_BUTTONS));
  REGset(REG_MWBT_PREVIOUS, REGget(REG_MWBT_RESULT));
  uint32_t pointed = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t hit = Mwbt.MwbtTable[i].hitCell;
    // Neighbours sharing a hit cell would read the same pixel again.
    if (i > 0 && hit == Mwbt.MwbtTable[i - 1].hitCell) continue;
    // The number sits in bits 2..7 and counts from 1: pixel value 0x14 gives 5, which is button 4
    // and bit 0x10. Zero means no button here, and the search goes on.
    const uint32_t k = (CELpixelUnderMouse(hit) >> 2) & 0x3F;
    if (k == 0) continue;
    // A number past the table names no button.
    if (k <= uint32_t(MWBT_BUTTONS)) pointed = 1u << (k - 1);
    break;
  }
  pointed &= uint32_t(REGget(REG_MWBT_PRESENT)) & ~uint32_t(REGget(REG_MWBT_OFF));
  const uint32_t previous = uint32_t(REGget(REG_MWBT_PREVIOUS));
  for (int32_t i = 0; i < count; ++i) {
    const MwbtButton& b = Mwbt.MwbtTable[i];
    if (!SCRcell(b.cell)) continue;
    const uint32_t bit = 1u << i;
    const int32_t s = MWBTstate(i);
    // Each state has its own mask of buttons that may be pointed at.
    if (!(masks[s] & bit)) pointed &= ~bit;
    const bool on = pointed & bit;
    // Sounds only when the pointer has newly come onto the button, not on each update while it
    // rests there.
    if (on && (flags & MWBT_MOVE_SOUND) && !(previous & bit)) SNDplayLoaded("SEcmove", SND_CH_SE_MOVE, -1, -1, 100, 100);
    // Pictures lie in pairs per state, plain then pointed: state 2 under the pointer is imageBase
    // + 5.
    DXGLselectPattern(b.cell, b.imageBase + 2 * s + (on ? 1 : 0), -1);
  }
  REGset(REG_MWBT_RESULT, int32_t(pointed));
}

void MWBTcmdSet(ArgCursor* cursor) {
  int32_t button = -1, cell = 0, base = 0, hit = 0;
  SCRreadArgs(cursor, button, cell, base, hit);
  if (SCRreplayGuard() || button < 0 || button >= MWBT_BUTTONS) return;
  Mwbt.MwbtTable[button] = MwbtButton{cell, base, hit};
}

void MWBTcmdUpdate(ArgCursor* cursor) {
  int32_t count = 0, m[4] = {}, flags = 0;
  SCRreadArgs(cursor, count, m[0], m[1], m[2], m[3], flags);
  if (SCRreplayGuard()) return;
  const uint32_t masks[4] = {uint32_t(m[0]), uint32_t(m[1]), uint32_t(m[2]), uint32_t(m[3])};
  MWBTupdate(count, masks, uint32_t(flags));
}
