// Raster table commands and the line generator. No command has the replay guard: the tables
// are not part of the page state, so a replayed page builds them as the first run did.
#include "render/raster_tables.h"

#include "host/diag.h"
#include "host/divide.h"
#include "render/kernels/raster_table.h"
#include "render/kernels/table_slots.h"
#include "script/command_api.h"
#include "script/math.h"
#include "script/register_file.h"

namespace {

// The generator's arithmetic is 32-bit and wraps, as scripts have always seen it.
int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// One field of a slot's raster lines. It checks no range itself; TBLautoRaster does so before
// building one.
struct Column {
  int32_t slot, field;
  int32_t get(int32_t j) const { return TBLrasterField(slot, j, field); }
  void put(int32_t j, int32_t v) const { TBLsetRasterField(slot, j, field, v); }
  void addTo(int32_t j, int32_t v) const { put(j, add(get(j), v)); }
};

// Expects a phase below 0x10000. The wave starts at 0, peaks at 0x4000 for phase 0x4000, passes 0
// at 0x8000 and bottoms at -0x4000 for 0xC000; phase 0x6000 gives 0x2000.
int32_t triangle(uint32_t phase) {
  if (phase < 0x4000) return int32_t(phase);
  if (phase < 0xC000) return 0x8000 - int32_t(phase);
  return int32_t(phase) - 0x10000;
}

template <class Wave>
void periodic(const Column& col, int32_t from, int32_t to, int32_t b, int32_t c, Wave wave) {
  uint32_t phase = uint32_t(b) & 0xFFFF;
  for (int32_t j = from; j < to; ++j) {
    col.addTo(j, wave(phase));
    phase = (phase + uint32_t(c)) & 0xFFFF;
  }
}

void bands(const Column& col, int32_t from, int32_t to, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  for (int32_t n = 0; n < e; ++n) {
    const int32_t centre = from + int32_t(MTHrandom(uint32_t(to - from)));
    const int32_t amplitude = add(a, int32_t(MTHrandom(uint32_t(sub(b, a)))));
    const int32_t width = add(c, int32_t(MTHrandom(uint32_t(sub(d, c)))));
    const int32_t half = width / 2;
    // Lines before from are passed over without being walked; a band of width 0 or less has none.
    int64_t j = int64_t(centre) - half;
    if (j < from) j = from;
    for (; j < int64_t(centre) + half && j < to; ++j) {
      const int32_t at = int32_t(uint32_t(int32_t(j) - centre + half) << 16);
      col.addTo(int32_t(j), mul(MTHsin16(HOSTdivide(at, width)), amplitude) / 0x10000);
    }
  }
}

// Ramp, waves, jitter and bands add to what the column holds, so repeated calls layer them;
// shuffle, scale and clear replace values. Other mode bytes leave the column alone. Callers must
// pass from < to, since the ramp divides by the difference.
void generate(const Column& col, uint32_t mode, int32_t from, int32_t to, int32_t a, int32_t b, int32_t c,
              int32_t d, int32_t e) {
  switch (mode) {
    case RST_RAMP:
      // Starts at a and stops one step short of b: four lines from 0 to 100 get 0, 25, 50 and 75.
      for (int32_t j = from; j < to; ++j)
        col.addTo(j, HOSTdivide(add(mul(j - from, b), mul(to - j, a)), to - from));
      break;
    case RST_SQUARE:
      periodic(col, from, to, b, c, [a](uint32_t phase) { return phase < 0x8000 ? a : sub(0, a); });
      break;
    case RST_TRIANGLE:
      periodic(col, from, to, b, c, [a](uint32_t phase) { return mul(triangle(phase), a) / 0x4000; });
      break;
    case RST_SINE:
      periodic(col, from, to, b, c, [a](uint32_t phase) { return mul(MTHsin16(int32_t(phase)), a) / 0x10000; });
      break;
    case RST_JITTER:
      // The draw is shifted to centre on zero: a = 3 turns 0..6 into -3..3.
      for (int32_t j = from; j < to; ++j)
        col.addTo(j, sub(int32_t(MTHrandom(uint32_t(a) * 2u + 1u)), a));
      break;
    case RST_SHUFFLE:
      for (int32_t j = from; j < to; ++j) {
        // The partner comes from the whole range and may be j itself. Both values are read before
        // either is written, so the swap loses none. Only this column moves, which separates it
        // from the line's other fields.
        const int32_t k = from + int32_t(MTHrandom(uint32_t(to - from)));
        const int32_t vj = col.get(j), vk = col.get(k);
        col.put(j, vk);
        col.put(k, vj);
      }
      break;
    case RST_BANDS:
      bands(col, from, to, a, b, c, d, e);
      break;
    case RST_SCALE:
      // a is a factor with 16 fraction bits: 65536 keeps the value and 32768 halves it, rounding
      // toward zero.
      for (int32_t j = from; j < to; ++j) col.put(j, mul(col.get(j), a) / 0x10000);
      break;
    case RST_CLEAR:
      for (int32_t j = from; j < to; ++j) col.put(j, 0);
      break;
    default:
      break;
  }
}

// True when line is a line of the slot's table; reports the command otherwise.
bool lineExists(const char* command, int32_t slot, int32_t line) {
  if (line >= 0 && line < TBLrasterLineCount(slot)) return true;
  DIAGreport("render", "%s of line %d refused: table slot %d holds %d raster lines", command, line, slot,
             TBLrasterLineCount(slot));
  return false;
}

}  // namespace

bool TBLautoRaster(int32_t slot, uint32_t modes, int32_t from, int32_t to, int32_t a, int32_t b, int32_t c,
                   int32_t d, int32_t e, int32_t f) {
  (void)f;
  // An empty range succeeds before the slot is looked at, so it succeeds even without a table.
  if (from >= to) return true;
  const int32_t lines = TBLrasterLineCount(slot);
  if (from < 0 || to > lines) {
    DIAGreport("render", "RstExAuto of lines %d to %d refused: table slot %d holds %d raster lines", from, to - 1,
               slot, lines);
    return false;
  }
  // All columns are checked before the first is filled, so a refusal changes nothing. The limit
  // holds per column, not for their sum: over 600 lines, 27962 bands pass and 27963 are refused.
  for (int32_t field = 0; field < 3; ++field) {
    if (((modes >> (8 * field)) & 0xFF) == RST_BANDS && e > 0 && int64_t(e) * (to - from) > RASTER_MAX_BAND_WORK) {
      DIAGreport("render", "RstExAuto of %d bands over %d lines refused", e, to - from);
      return false;
    }
  }
  // The columns share operands a to e. Mode word 0xFF2210 ramps column 0, adds a sine to column 1
  // and clears column 2.
  for (int32_t field = 0; field < 3; ++field)
    generate(Column{slot, field}, (modes >> (8 * field)) & 0xFF, from, to, a, b, c, d, e);
  return true;
}

void TBLcmdRstExAlloc(ArgCursor* cursor) {
  int32_t slot = 0, lines = 0, realloc = 1;
  SCRreadArgs(cursor, slot, lines, realloc);
  const TableSlot* s = TBLslot(slot);
  if (!s || lines < 0 || lines > RASTER_MAX_LINES) {
    DIAGreport("render", "RstExAlloc of %d lines in table slot %d refused", lines, slot);
    return;
  }
  // With realloc 0, a block of exactly the wanted size stays, contents included; otherwise a new
  // table is allocated.
  if (realloc == 0 && s->block && s->byteSize == uint32_t(lines) * RASTER_LINE_BYTES) return;
  if (!TBLallocRaster(slot, lines)) DIAGreport("render", "RstExAlloc: no memory for %d lines", lines);
}

void TBLcmdRstExGet(ArgCursor* cursor) {
  int32_t slot = 0, line = 0, regs[3] = {0, 0, 0};
  SCRreadArgs(cursor, slot, line, regs[0], regs[1], regs[2]);
  if (!lineExists("RstExGet", slot, line)) return;
  // Checked ahead of the writes so that a refusal sets no register. Negative numbers pass here and
  // skip their column below.
  for (int32_t reg : regs) {
    if (reg >= REG_COUNT) {
      DIAGreport("render", "RstExGet into register %d refused", reg);
      return;
    }
  }
  for (int32_t field = 0; field < 3; ++field)
    if (regs[field] >= 0) REGset(regs[field], TBLrasterField(slot, line, field));
}

void TBLcmdRstExSet(ArgCursor* cursor) {
  int32_t slot = 0, line = 0, regs[3] = {0, 0, 0};
  SCRreadArgs(cursor, slot, line, regs[0], regs[1], regs[2]);
  if (!lineExists("RstExSet", slot, line)) return;
  // Unlike RstExGet, a negative register is refused, because all three columns are written.
  for (int32_t reg : regs) {
    if (reg < 0 || reg >= REG_COUNT) {
      DIAGreport("render", "RstExSet from register %d refused", reg);
      return;
    }
  }
  for (int32_t field = 0; field < 3; ++field) TBLsetRasterField(slot, line, field, REGget(regs[field]));
}

void TBLcmdRstExAuto(ArgCursor* cursor) {
  // Operands a script leaves out read 0.
  int32_t slot = 0, modes = 0, from = 0, to = 0, a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  SCRreadArgs(cursor, slot, modes, from, to, a, b, c, d, e, f);
  TBLautoRaster(slot, uint32_t(modes), from, to, a, b, c, d, e, f);
}
