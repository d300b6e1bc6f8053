// GUI control actions: OK and cancel, value and register steps, and the directional focus
// that moves the pointer to the nearest control in a direction of the window's focus grid.
#include "gamestate/gui.h"

#include <vector>

#include "gamestate/cell_menu.h"
#include "platform/display/pattern.h"
#include "script/cells.h"
#include "script/register_file.h"
#include "sound/sound.h"

namespace {

// Carries out the numbered actions of a control, asked for by a script command or by the update
// when a bound button fires. GUIcontrolAction decodes the number, then steps a hit word, a value
// or a register, raises state bits, or hands focus bytes to focusByte. The focus path turns each
// control's place in the grid into a key, gathers the candidates beyond the current control, sorts
// them and puts the pointer on the first. Focus is not stored anywhere: it is simply where the
// pointer ends up.
struct Candidate {
  int64_t key;
  int32_t control;
};

// The key of a control by focus mode; modes above 8 give none.
bool focusKey(const int32_t* c, int32_t mode, int64_t& key) {
  // Taken in 64 bits because the group times 16777216 no longer fits 32 bits from group 128 on.
  const int64_t g = c[GC_GROUP], col = c[GC_COLUMN], row = c[GC_ROW], layer = c[GC_LAYER];
  switch (mode) {
    case 1: key = col; return true;
    case 2: key = row; return true;
    case 3: key = layer; return true;
    case 4: key = col * 65536 + row; return true;
    // The first part outweighs the second: column 2, row 5 gives 131077, ahead of column 3 as long
    // as rows stay within 0 to 65535.
    case 5: key = row * 65536 + col; return true;
    case 6: key = g * 65536 + col; return true;
    case 7: key = g * 65536 + row; return true;
    case 0:
    // Group 1, layer 2, row 3, column 4 give 16909060. Layer, row and column must each stay below
    // 256 or they spill into the next part.
    case 8: key = g * 16777216 + layer * 65536 + row * 256 + col; return true;
    default: return false;
  }
}

bool candidate(const int32_t* c) {
  const uint32_t f = uint32_t(c[GC_FLAGS]);
  const uint32_t need = GUI_DEFINED | GUI_LOOKS_ON | GUI_ACTIVE;
  // Type 99 is left out: pass1 gives it the grid words of the hovered control, so it has no place
  // of its own.
  return (f & need) == need && !(f & (GUI_LOOKS_OFF | GUI_INACTIVE)) && c[GC_TYPE] != 99 && c[GC_CELL] >= 0;
}

// Ascending by key; equal keys keep their order while the gaps stay at 1.
void shellSort(std::vector<Candidate>& v) {
  const int32_t n = int32_t(v.size());
  int32_t h = 1;
  // Twenty entries use gaps 13, 4 and 1, fewer than six just 1. With larger gaps equal keys may
  // change places, and the first entry takes the pointer, so another sort could choose another
  // control.
  if (n / 3 >= 2)
    while (h < n / 3) h = 3 * h + 1;
  for (; h > 0; h /= 3) {
    for (int32_t i = h; i < n; ++i) {
      const Candidate t = v[size_t(i)];
      int32_t j = i;
      while (j >= h && v[size_t(j - h)].key > t.key) {
        v[size_t(j)] = v[size_t(j - h)];
        j -= h;
      }
      v[size_t(j)] = t;
    }
  }
}

// The pointer onto the centre of a control's cell (with its hit picture when it has one).
void pointAt(const int32_t* c) {
  Cell* cell = SCRcell(c[GC_CELL]);
  if (!cell) return;  // a winner without a cell leaves the pointer where it is
  // The whole cell is put back after measuring, so the borrowed hit picture does not stay in it.
  const Cell saved = *cell;
  if (c[GC_HIT_SURFACE] >= 1) {
    cell->source = c[GC_HIT_SURFACE];
    DXGLselectPattern(c[GC_CELL], c[GC_HIT_PATTERN], -1);
  }
  // With x 100, width 40 and origin 10 the pointer goes to 100 + 20 - 10 = 110.
  const int32_t x = cell->x + cell->srcW / 2 - cell->originX, y = cell->y + cell->srcH / 2 - cell->originY;
  *cell = saved;
  if (MENUsetMousePosHook) MENUsetMousePosHook(x, y);
}

// The control must be valid, since self is used without a null test; GUIcontrolAction has checked
// it.
void focusByte(int32_t window, int32_t control, uint32_t b) {
  const int32_t mode = int32_t(b & 0xF);
  const bool reverse = (b & 0x10) != 0, wrap = (b & 0x20) != 0;
  const int32_t* self = GUIcontrol(window, control);
  int64_t own = 0;
  if (!focusKey(self, mode, own)) return;  // no key: no candidate either
  // Negated keys let the same ascending search run backwards: from column 3 with others at 1 and
  // 5, byte 0x11 compares -1 and -5 with -3 and picks column 1.
  if (reverse) own = -own;
  std::vector<Candidate> found;
  for (int32_t i = 0; i < GUI_CONTROLS; ++i) {
    const int32_t* c = GUIcontrol(window, i);
    if (i == control || !candidate(c)) continue;
    const bool sameGroup = c[GC_GROUP] == self[GC_GROUP];
    // Modes 1 to 5 stay inside the group and mode 8 leaves it; 0, 6 and 7 may do either.
    if (mode >= 1 && mode <= 5 && !sameGroup) continue;
    if (mode == 8 && sameGroup) continue;
    int64_t key = 0;
    focusKey(c, mode, key);
    if (reverse) key = -key;
    if (key <= own) {
      if (!wrap) continue;
      // Puts controls behind the current one after those ahead. From column 5 with others at 1 and
      // 3, byte 0x21 finds none ahead and wraps to column 1.
      key += 0x40000000;
    }
    // Mode 8 keeps one entry per group, the one with the lowest key; on a tie the lower control
    // number stays.
    if (mode == 8) {
      bool merged = false;
      for (Candidate& e : found) {
        if (GUIcontrol(window, e.control)[GC_GROUP] != c[GC_GROUP]) continue;
        if (key < e.key) e = Candidate{key, i};
        merged = true;
        break;
      }
      if (merged) continue;
    }
    found.push_back(Candidate{key, i});
  }
  if (found.empty()) return;
  shellSort(found);
  pointAt(GUIcontrol(window, found.front().control));
}

void playIf(const int32_t* c, int32_t window, uint32_t flag, const char* name) {
  const int32_t* q = c;
  // The linked control's sound flag decides here. A link outside the window gives null and no
  // sound.
  if (uint32_t(c[GC_FLAGS]) & GUIC_FROM_LINK) q = GUIcontrol(window, c[GC_LINK]);
  if (q && (uint32_t(q[GC_FLAGS]) & flag)) SNDplayFile(name, SND_CH_SE_SELECT, -1, -1, 100, 100);
}

}  // namespace

int GUIcontrolAction(int32_t window, int32_t control, int32_t code, const int32_t* args, int32_t* taken) {
  int32_t* c = GUIcontrol(window, control);
  if (!c) return 0;
  // A known code returns 1 even if nothing changed. Code 15 does nothing at all, yet still counts
  // as fired for the update.
  code &= 0xFF;
  int32_t used = 0;
  int result = 1;
  const int32_t digit = code >> 4, low = code & 0xF;
  if (code == 1) {
    c[GC_STATE] |= GUIS_OK;
    playIf(c, window, GUIC_SOUND_OK, "SEok");
  } else if (code == 2) {
    c[GC_STATE] |= GUIS_CANCEL;
    playIf(c, window, GUIC_SOUND_CANCEL, "SEcancel");
  } else if (code == 15) {
  } else if (digit >= 1 && digit <= 4 && low >= 1 && low <= 4) {
    used = 1;
    const bool hitWord = low <= 2;
    // The high digit picks the word, the low one the table and direction: 0x23 lowers the second
    // value, so 5 with a bound of 3 becomes 4.
    int32_t& w = c[(hitWord ? GC_HIT : GC_VALUES) + digit - 1];
    const uint32_t bit = hitWord ? GUIS_HIT_STEPPED : GUIS_VALUE_STEPPED;
    if ((low & 1) && w > args[0]) {
      --w;
      c[GC_STATE] |= int32_t(bit);
    } else if (!(low & 1) && w < args[0]) {
      ++w;
      c[GC_STATE] |= int32_t(bit);
    }
  } else if (code >= 0xF1 && code <= 0xF3) {
    // Counted even when the register is refused, so a second action of the same record finds its
    // own arguments.
    used = 2;
    // A register outside the file is left alone.
    const int32_t reg = args[0], bound = args[1];
    if (reg >= 0 && reg < REG_COUNT) {
      const int32_t v = REGget(reg);
      if (code == 0xF1 && v > bound) REGset(reg, v - 1);
      else if (code == 0xF2 && v < bound) REGset(reg, v + 1);
      else if (code == 0xF3) REGset(reg, bound);
    }
  } else if (code == 0xFF) {
    used = 1;
    // Up to four focus bytes, lowest first: 0x2111 runs 0x11, then 0x21. Both search from the same
    // control, so a later find overrides an earlier one. The loop ends once the remaining bytes
    // are 0.
    for (uint32_t bytes = uint32_t(args[0]); bytes != 0; bytes >>= 8) focusByte(window, control, bytes & 0xFF);
  } else {
    result = 0;
  }
  if (taken) *taken += used;
  return result;
}
