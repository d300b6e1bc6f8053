// Cell creation and sprite properties. Setting a drawn property flags the cell changed, which
// makes the compositor redraw it next frame. Every command here has the replay guard.
#include "render/cell_commands.h"

#include <cmath>

#include "script/register_file.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/frame_state.h"

namespace {

// Turns script statements into changes on sprite cell records. The commands that change cells
// first read their operands into locals whose initial values stand for operands left out, then ask
// the replay guard, and only then write, so operands are consumed during a replay too. Simple
// setters do this through openCell; those whose defaults come from the cell look it up with
// readCell first. The timed source commands keep their countdown in the cell's waitMs and repeat
// their statement through srcWithWait.
constexpr int32_t kSpriteCells = 1500;  // cells 0 to 1499; 1500 is the main script thread
constexpr int32_t kKeep = INT32_MIN;    // 0x80000000: the field stays

// A sprite cell named by a script, or null.
Cell* spriteCell(int32_t n) { return n >= 0 && n < kSpriteCells ? SCRcell(n) : nullptr; }

// Adds as unsigned, so an overflowing script coordinate wraps instead of being undefined:
// INT32_MAX plus 1 gives INT32_MIN.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Both operands become float before the division, so 1 over 2 gives 0.5 and not 0.
float ratio(int32_t num, int32_t den) { return float(num) / float(den); }

// scale x 65536 truncated toward zero, kept inside int32.
int32_t scaleWord(float scale) {
  // A double holds this product exactly, so the range tests below see the true value: 1.5 becomes
  // 98304.
  const double v = double(scale) * 65536.0;
  // NaN fails both comparisons below and would reach the integer cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// The sprite cell the next operand names, or null.
Cell* readCell(ArgCursor* cursor) {
  // An operand left out keeps -1, which spriteCell turns into null.
  int32_t n = -1;
  SCRreadArgs(cursor, n);
  return spriteCell(n);
}

// The opening of most commands here: the cell, the command's own operands, then the replay
// guard. The cell to change, or null when there is none or the page is being replayed.
template <typename... Dest>
Cell* openCell(ArgCursor* cursor, Dest&&... dest) {
  // The cell is the statement's first operand, so it is read first. The others are read even when
  // it is null, which keeps the cursor in step with the statement.
  Cell* c = readCell(cursor);
  SCRreadArgs(cursor, std::forward<Dest>(dest)...);
  return SCRreplayGuard() ? nullptr : c;
}

// Pos and PosM: a missing position operand keeps the cell's value; num / den is the position
// scale, left alone when either is 0.
struct Placement {
  int32_t x = 0, y = 0, z = 0, priority = 0, num = 0, den = 0;
};

Placement readPlacement(ArgCursor* cursor, const Cell* c) {
  Placement p;
  // The cell's own values go in before the read, so an absent operand later writes back what was
  // there. Without a cell the operands are still consumed, and the callers then stop.
  if (c) {
    p.x = c->x;
    p.y = c->y;
    p.z = c->z;
    p.priority = c->priority;
  }
  SCRreadArgs(cursor, p.x, p.y, p.z, p.priority, p.num, p.den);
  return p;
}

// The source rectangle and origin of SrcC and SrcAC; kKeep leaves a field.
struct SourceChange {
  int32_t x = kKeep, y = kKeep, w = kKeep, h = kKeep, originX = kKeep, originY = kKeep;
};

// A hidden cell needs no redraw when it moves. CELcmdShow flags it once its visibility changes,
// and the new values are drawn then.
void flagIfVisible(Cell* c) {
  if (c->visible) c->changed = 1;
}

void storeSrc(Cell* c, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (c->srcX != sx || c->srcY != sy) {
    c->srcX = sx;
    c->srcY = sy;
    c->changed = 1;
  }
  // Width 0 keeps both width and height, so 0 by 64 changes no size, while 32 by 0 is stored as
  // given.
  if (sw != 0 && (c->srcW != sw || c->srcH != sh)) {
    c->srcW = sw;
    c->srcH = sh;
    c->changed = 1;
  }
}

void storeSrcC(Cell* c, const SourceChange& s) {
  const int32_t v[6] = {s.x, s.y, s.w, s.h, s.originX, s.originY};
  int32_t* fields[6] = {&c->srcX, &c->srcY, &c->srcW, &c->srcH, &c->originX, &c->originY};
  for (int i = 0; i < 6; ++i) {
    // The two arrays pair by index and must keep the same order. Here 0 is an ordinary value,
    // unlike the width in storeSrc; only kKeep leaves a field.
    if (v[i] == kKeep || *fields[i] == v[i]) continue;
    *fields[i] = v[i];
    c->changed = 1;
  }
}

// The countdown of a source change with a wait: the statement repeats next frame while the
// cell's waitMs runs down.
template <typename Store>
void srcWithWait(Cell* c, int32_t frames, Store store) {
  // A negative count cancels a running countdown without storing the source.
  if (frames < 0) {
    c->waitMs = 0;
    return;
  }
  // A repeat of the statement lands here and stores nothing. With 3 frames of 16 ms, the first run
  // stores and sets 48, the repeats leave 32 and 16 and wait again, and the next reaches 0 and
  // lets the script go on. CellA counts down in the same field, so a wait begun by one command is
  // continued by the other.
  if (c->waitMs >= 1) {
    c->waitMs -= Frame.FramePeriodMs;
    if (c->waitMs > 0) SCRstepWait();
    return;
  }
  store();
  if (frames > 0) {
    // The product is taken in 64 bits, since a large frame count would overflow int32, and is then
    // capped.
    const int64_t ms = int64_t(frames) * Frame.FramePeriodMs;
    c->waitMs = ms > INT32_MAX ? INT32_MAX : int32_t(ms);
    SCRstepWait();
  }
}

}  // namespace

// Mode 0 selects by groupBits, mode 1 by dependMask, and any other mode takes every existing
// sprite cell. A positive show makes cells visible, 0 hides them and a negative one pops the saved
// visibility.
int32_t CELshowGroup(int32_t mode, uint32_t mask, int32_t show, int32_t push) {
  for (int32_t n = 0; n < kSpriteCells; ++n) {
    Cell* c = SCRcell(n);
    if (!c) continue;
    if (mode == 0 && !(c->groupBits & mask)) continue;
    if (mode == 1 && !(c->dependMask & mask)) continue;
    // Starting from the present visibility makes a pop on an empty stack change nothing.
    int32_t v = c->visible;
    if (show > 0) v = 1;
    else if (show == 0) v = 0;
    else if (c->showDepth > 0 && c->showDepth <= 3) v = c->showStack[--c->showDepth];
    // The old visibility is saved before it is overwritten: hiding a visible cell with push stores
    // 1, and a later pop shows it again. As the pop above comes first, a pop with push swaps the
    // top entry with the present state. A full stack of three drops the push.
    if (push && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->visible;
    if (v != c->visible) {
      c->visible = v;
      c->changed = 1;
    }
  }
  return 1;
}

namespace {

// CMake's operands before the priority; CMakeZ has no priority.
struct NewCell {
  int32_t cell = 0, surface = 0, sx = 0, sy = 0, sw = 0, sh = 0, x = 0, y = 0, z = 0;
};

NewCell readNewCell(ArgCursor* cursor) {
  NewCell m;
  SCRreadArgs(cursor, m.cell, m.surface, m.sx, m.sy, m.sw, m.sh, m.x, m.y, m.z);
  return m;
}

// A new cell showing a rectangle of a surface at a position: CMake and CMakeZ (which has no
// priority). The allocation's defaults already give the scales and posScale 1.0.
void makeCell(const NewCell& m, int32_t priority) {
  // The range test also keeps scripts from allocating over cell 1500, the main script's.
  if (SCRreplayGuard() || m.cell < 0 || m.cell >= kSpriteCells) return;
  Cell* c = SCRallocCell(m.cell);
  if (!c) return;
  c->source = m.surface;
  c->srcX = m.sx;
  c->srcY = m.sy;
  c->srcW = m.sw;
  c->srcH = m.sh;
  c->x = m.x;
  c->y = m.y;
  c->z = m.z;
  c->priority = priority;
  c->posScale = 1.0f;
  c->originX = c->originY = 0;
  // Alpha 256 with blend 0 is the unblended state, the same pair CELcmdAlphaM falls back to.
  c->alpha = 256;
  c->blend = 0;
  c->scaleX = c->scaleY = c->scaleZ = 1.0f;
  c->tone = 255;
  c->toneColour = 0;
  c->colourKey = COLORKEY_NONE;
}

}  // namespace

void CELcmdMake(ArgCursor* cursor) {
  const NewCell m = readNewCell(cursor);
  // The priority is the tenth operand, after the nine that CMakeZ shares, and is 0 when left out.
  int32_t priority = 0;
  SCRreadArgs(cursor, priority);
  makeCell(m, priority);
}

void CELcmdMakeZ(ArgCursor* cursor) { makeCell(readNewCell(cursor), 0); }

void CELcmdChangeZ(ArgCursor* cursor) {
  int32_t z = 0;
  if (Cell* c = openCell(cursor, z)) c->z = z;
}

// Forces a redraw without altering a property, even for a hidden cell.
void CELcmdUpdate(ArgCursor* cursor) {
  if (Cell* c = openCell(cursor)) c->changed = 1;
}

void CELcmdShow(ArgCursor* cursor) {
  int32_t visible = 0;
  Cell* c = openCell(cursor, visible);
  // The operand is compared and stored as given, not reduced to 0 or 1. Leaving it out hides the
  // cell.
  if (!c || c->visible == visible) return;
  c->visible = visible;
  c->changed = 1;
}

void CELcmdShowGroup(ArgCursor* cursor) {
  int32_t mode = 0, mask = 0, show = 0, push = 0;
  SCRreadArgs(cursor, mode, mask, show, push);
  if (SCRreplayGuard()) return;
  CELshowGroup(mode, uint32_t(mask), show, push);
}

void CELcmdDrawMode(ArgCursor* cursor) {
  int32_t v = 0, op = 0;
  Cell* c = openCell(cursor, v, op);
  if (!c) return;
  flagIfVisible(c);
  const uint32_t value = uint32_t(v);
  // With flags 0110 and value 0011 in binary, op 0 gives 0011, op 1 gives 0111, op 2 gives 0100
  // and op 3 gives 0010.
  switch (op) {
    case 0: c->drawFlags = value; break;
    case 1: c->drawFlags |= value; break;
    case 2: c->drawFlags &= ~value; break;
    case 3: c->drawFlags &= value; break;
    case 255:
      // For this op the value operand is the number of the register that receives the flags.
      if (v >= 0) REGset(v, int32_t(c->drawFlags));
      break;
    default: break;
  }
}

void CELcmdPos(ArgCursor* cursor) {
  Cell* c = readCell(cursor);
  const Placement p = readPlacement(cursor, c);
  if (SCRreplayGuard() || !c) return;
  const float scale = (p.num != 0 && p.den != 0) ? ratio(p.num, p.den) : c->posScale;
  // Repeating the same placement costs no redraw, so a script may set it every frame.
  if (c->x == p.x && c->y == p.y && c->z == p.z && c->priority == p.priority && c->posScale == scale) return;
  flagIfVisible(c);
  c->x = p.x;
  c->y = p.y;
  c->z = p.z;
  c->priority = p.priority;
  c->posScale = scale;
}

// Unlike CELcmdPos, a coordinate left out becomes 0 here, and priority and posScale are not
// touched.
void CELcmdPosZ(ArgCursor* cursor) {
  int32_t x = 0, y = 0, z = 0;
  Cell* c = openCell(cursor, x, y, z);
  if (!c || (c->x == x && c->y == y && c->z == z)) return;
  flagIfVisible(c);
  c->x = x;
  c->y = y;
  c->z = z;
}

void CELcmdPosM(ArgCursor* cursor) {
  Cell* c = readCell(cursor);
  int32_t mask = 0;
  SCRreadArgs(cursor, mask);
  const Placement p = readPlacement(cursor, c);
  if (SCRreplayGuard() || !c) return;
  flagIfVisible(c);
  int32_t* fields[4] = {&c->x, &c->y, &c->z, &c->priority};
  const int32_t v[4] = {p.x, p.y, p.z, p.priority};
  const uint32_t bits = uint32_t(mask);
  // Bits 0 to 3 of the mask set x, y, z and priority; bits 4 to 7 add to them. Mask 0x21 with x 10
  // and y 5 sets x to 10 and adds 5 to y. Setting comes first, so a field with both bits ends at
  // twice its operand.
  for (int i = 0; i < 4; ++i)
    if (bits & (1u << i)) *fields[i] = v[i];
  for (int i = 0; i < 4; ++i)
    if (bits & (0x10u << i)) *fields[i] = wrapAdd(*fields[i], v[i]);
  if (p.num != 0 && p.den != 0) c->posScale = ratio(p.num, p.den);
}

void CELcmdDrawSurf(ArgCursor* cursor) {
  int32_t target = 0;
  Cell* c = openCell(cursor, target);
  if (!c || c->target == target) return;
  c->target = target;
  c->changed = 1;
}

void CELcmdGroup(ArgCursor* cursor) {
  int32_t groupBits = 0, dependMask = 0;
  Cell* c = openCell(cursor, groupBits, dependMask);
  if (!c) return;
  // These are the masks by which CELshowGroup picks cells in modes 0 and 1.
  c->groupBits = uint32_t(groupBits);
  c->dependMask = uint32_t(dependMask);
}

void CELcmdSurf(ArgCursor* cursor) {
  int32_t source = 0;
  Cell* c = openCell(cursor, source);
  if (!c || c->source == source) return;
  c->source = source;
  c->changed = 1;
}

void CELcmdSrc(ArgCursor* cursor) {
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  if (Cell* c = openCell(cursor, sx, sy, sw, sh)) storeSrc(c, sx, sy, sw, sh);
}

void CELcmdReduct(ArgCursor* cursor) {
  // The default denominator makes num a count of 65536ths, so 32768 alone halves all three axes.
  int32_t num = 0, den = 65536;
  Cell* c = openCell(cursor, num, den);
  if (!c) return;
  c->scaleX = c->scaleY = c->scaleZ = ratio(num, den);
  c->changed = 1;
}

void CELcmdTone(ArgCursor* cursor) {
  int32_t tone = 255;
  Cell* c = openCell(cursor, tone);
  if (!c) return;
  if (tone < 256) {
    c->tone = tone;
    c->toneColour = 0;
  } else {
    // Tones from 256 up run backwards towards 0 with white as the colour: 256 gives level 255 and
    // 511 gives 0.
    c->tone = int32_t(511u - uint32_t(tone));
    c->toneColour = 0x00FFFFFFu;
  }
  c->changed = 1;
}

// The offset is relative, so a zero move returns before flagging a redraw.
void CELcmdMove(ArgCursor* cursor) {
  int32_t dx = 0, dy = 0;
  Cell* c = openCell(cursor, dx, dy);
  if (!c || (dx == 0 && dy == 0)) return;
  flagIfVisible(c);
  c->x = wrapAdd(c->x, dx);
  c->y = wrapAdd(c->y, dy);
}

void CELcmdAlpha(ArgCursor* cursor) {
  int32_t alpha = 255;
  Cell* c = openCell(cursor, alpha);
  if (!c) return;
  c->alpha = alpha;
  c->blend = 1;  // alpha blend
  c->changed = 1;
}

void CELcmdCKey(ArgCursor* cursor) {
  int32_t key = int32_t(COLORKEY_NONE);
  if (Cell* c = openCell(cursor, key)) c->colourKey = uint32_t(key);
}

// The operand is read and discarded; no cell changes.
void CELcmdRedraw(ArgCursor* cursor) { SCRreadArgs(cursor, SCRskip); }

void CELcmdErase(ArgCursor* cursor) {
  int32_t cell = -1;
  SCRreadArgs(cursor, cell);
  if (SCRreplayGuard()) return;
  // The thread number is taken before any cell is freed, and the test at the end relies on it.
  const int32_t self = SCRthreadId();
  bool ownFreed = false;
  // A missing operand leaves -1 and so frees all the sprite cells.
  if (cell < 0) {
    for (int32_t n = 0; n < kSpriteCells; ++n) SCRfreeCell(n);
    ownFreed = true;
  } else if (cell < kSpriteCells) {
    SCRfreeCell(cell);
    ownFreed = cell == self;
  }
  // A cell thread must not run on once its cell is gone. The main script, number 1500, fails the
  // range test and continues after the erase.
  if (ownFreed && self >= 0 && self < kSpriteCells) SCRstepEndThread();
}

void CELcmdReductXY(ArgCursor* cursor) {
  Cell* c = readCell(cursor);
  int32_t x = 0, y = 0, z = 0, den = 65536;
  // The present factors are put into 65536ths to match the default denominator, so a factor left
  // out survives: 1.5 becomes 98304, and 98304 over 65536 is 1.5 again.
  if (c) {
    x = scaleWord(c->scaleX);
    y = scaleWord(c->scaleY);
    z = scaleWord(c->scaleZ);
  }
  SCRreadArgs(cursor, x, y, z, den);
  if (SCRreplayGuard() || !c) return;
  c->scaleX = ratio(x, den);
  c->scaleY = ratio(y, den);
  c->scaleZ = ratio(z, den);
  c->changed = 1;
}

void CELcmdSrcA(ArgCursor* cursor) {
  int32_t frames = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  Cell* c = openCell(cursor, frames, sx, sy, sw, sh);
  if (!c) return;
  // The captured locals are still alive because srcWithWait calls the store before it returns. On
  // a repeat the operands are read afresh, but the store is not called while waitMs runs.
  srcWithWait(c, frames, [&] { storeSrc(c, sx, sy, sw, sh); });
}

void CELcmdToneC(ArgCursor* cursor) {
  int32_t colour = 0, level = 255;
  Cell* c = openCell(cursor, colour, level);
  if (!c) return;
  c->tone = level;
  c->toneColour = uint32_t(colour);
  c->changed = 1;
}

void CELcmdAlphaM(ArgCursor* cursor) {
  int32_t alpha = 255, mode = 0;
  Cell* c = openCell(cursor, alpha, mode);
  if (!c) return;
  // A mode outside 1 to 3, or none given, discards the alpha operand and makes the cell unblended.
  if (mode >= 1 && mode <= 3) {
    c->alpha = alpha;
    c->blend = mode;
  } else {
    c->alpha = 256;
    c->blend = 0;
  }
  c->changed = 1;
}

void CELcmdSrcC(ArgCursor* cursor) {
  SourceChange s;
  if (Cell* c = openCell(cursor, s.x, s.y, s.w, s.h, s.originX, s.originY)) storeSrcC(c, s);
}

void CELcmdSrcAC(ArgCursor* cursor) {
  int32_t frames = 0;
  SourceChange s;
  Cell* c = openCell(cursor, frames, s.x, s.y, s.w, s.h, s.originX, s.originY);
  if (!c) return;
  // Same countdown as CELcmdSrcA, but fields left out stay, and the origin can change with the
  // rectangle.
  srcWithWait(c, frames, [&] { storeSrcC(c, s); });
}
