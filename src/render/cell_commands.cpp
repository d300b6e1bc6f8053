// Cell creation and sprite properties. Setting a drawn property flags the cell changed, which
// makes the compositor redraw it next frame. Every command here has the replay guard.
#include "render/cell_commands.h"

#include <cmath>

#include "script/register_file.h"
#include "script/cells.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "script/frame_state.h"

namespace {

constexpr int32_t kSpriteCells = 1500;  // cells 0 to 1499; 1500 is the main script thread
constexpr int32_t kKeep = INT32_MIN;    // 0x80000000: the field stays

// A sprite cell named by a script, or null.
Cell* spriteCell(int32_t n) { return n >= 0 && n < kSpriteCells ? SCRcell(n) : nullptr; }

int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

float ratio(int32_t num, int32_t den) { return float(num) / float(den); }

// scale x 65536 truncated toward zero, kept inside int32.
int32_t scaleWord(float scale) {
  const double v = double(scale) * 65536.0;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Reads n ints (a missing one keeps its value).
template <int N>
void readInts(ArgCursor* cursor, int32_t (&v)[N]) {
  for (int32_t& x : v) SCRargInt(cursor, &x);
}

void flagIfVisible(Cell* c) {
  if (c->visible) c->changed = 1;
}

void storeSrc(Cell* c, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (c->srcX != sx || c->srcY != sy) {
    c->srcX = sx;
    c->srcY = sy;
    c->changed = 1;
  }
  if (sw != 0 && (c->srcW != sw || c->srcH != sh)) {
    c->srcW = sw;
    c->srcH = sh;
    c->changed = 1;
  }
}

void storeSrcC(Cell* c, const int32_t (&v)[6]) {
  int32_t* fields[6] = {&c->srcX, &c->srcY, &c->srcW, &c->srcH, &c->originX, &c->originY};
  for (int i = 0; i < 6; ++i) {
    if (v[i] == kKeep || *fields[i] == v[i]) continue;
    *fields[i] = v[i];
    c->changed = 1;
  }
}

// The countdown of a source change with a wait: the statement repeats next frame while the
// cell's waitMs runs down.
template <typename Store>
void srcWithWait(Cell* c, int32_t frames, Store store) {
  if (frames < 0) {
    c->waitMs = 0;
    return;
  }
  if (c->waitMs >= 1) {
    c->waitMs -= Frame.FramePeriodMs;
    if (c->waitMs > 0) Interp.StepFlags |= STEP_WAIT;
    return;
  }
  store();
  if (frames > 0) {
    const int64_t ms = int64_t(frames) * Frame.FramePeriodMs;
    c->waitMs = ms > INT32_MAX ? INT32_MAX : int32_t(ms);
    Interp.StepFlags |= STEP_WAIT;
  }
}

}  // namespace

int32_t CELshowGroup(int32_t mode, uint32_t mask, int32_t show, int32_t push) {
  for (int32_t n = 0; n < kSpriteCells; ++n) {
    Cell* c = SCRcell(n);
    if (!c) continue;
    if (mode == 0 && !(c->groupBits & mask)) continue;
    if (mode == 1 && !(c->dependMask & mask)) continue;
    int32_t v = c->visible;
    if (show > 0) v = 1;
    else if (show == 0) v = 0;
    else if (c->showDepth > 0 && c->showDepth <= 3) v = c->showStack[--c->showDepth];
    if (push && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->visible;
    if (v != c->visible) {
      c->visible = v;
      c->changed = 1;
    }
  }
  return 1;
}

namespace {

// A new cell showing a rectangle of a surface at a position: CMake and CMakeZ (which has no
// priority). The allocation's defaults already give the scales and posScale 1.0.
void makeCell(const int32_t* v, int32_t priority) {
  if (SCRreplayGuard() || v[0] < 0 || v[0] >= kSpriteCells) return;
  Cell* c = SCRallocCell(v[0]);
  if (!c) return;
  c->source = v[1];
  c->srcX = v[2];
  c->srcY = v[3];
  c->srcW = v[4];
  c->srcH = v[5];
  c->x = v[6];
  c->y = v[7];
  c->z = v[8];
  c->priority = priority;
  c->posScale = 1.0f;
  c->originX = c->originY = 0;
  c->alpha = 256;
  c->blend = 0;
  c->scaleX = c->scaleY = c->scaleZ = 1.0f;
  c->tone = 255;
  c->toneColour = 0;
  c->colourKey = COLORKEY_NONE;
}

}  // namespace

void CELcmdMake(ArgCursor* cursor) {
  int32_t v[10] = {};  // cell, surface, sx, sy, sw, sh, x, y, z, priority
  readInts(cursor, v);
  makeCell(v, v[9]);
}

void CELcmdMakeZ(ArgCursor* cursor) {
  int32_t v[9] = {};  // cell, surface, sx, sy, sw, sh, x, y, z
  readInts(cursor, v);
  makeCell(v, 0);
}

void CELcmdChangeZ(ArgCursor* cursor) {
  int32_t v[2] = {-1, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  if (Cell* c = spriteCell(v[0])) c->z = v[1];
}

void CELcmdUpdate(ArgCursor* cursor) {
  int32_t v[1] = {-1};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  if (Cell* c = spriteCell(v[0])) c->changed = 1;
}

void CELcmdShow(ArgCursor* cursor) {
  int32_t v[2] = {-1, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c || c->visible == v[1]) return;
  c->visible = v[1];
  c->changed = 1;
}

void CELcmdShowGroup(ArgCursor* cursor) {
  int32_t v[4] = {};  // mode, mask, show, push
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  CELshowGroup(v[0], uint32_t(v[1]), v[2], v[3]);
}

void CELcmdDrawMode(ArgCursor* cursor) {
  int32_t v[3] = {-1, 0, 0};  // cell, value, op
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  flagIfVisible(c);
  const uint32_t value = uint32_t(v[1]);
  switch (v[2]) {
    case 0: c->drawFlags = value; break;
    case 1: c->drawFlags |= value; break;
    case 2: c->drawFlags &= ~value; break;
    case 3: c->drawFlags &= value; break;
    case 255:
      if (v[1] >= 0) REGset(v[1], int32_t(c->drawFlags));
      break;
    default: break;
  }
}

void CELcmdPos(ArgCursor* cursor) {
  int32_t n = -1;
  SCRargInt(cursor, &n);
  Cell* c = spriteCell(n);
  int32_t v[6] = {};  // x, y, z, priority, num, den
  if (c) {
    v[0] = c->x;
    v[1] = c->y;
    v[2] = c->z;
    v[3] = c->priority;
  }
  readInts(cursor, v);
  if (SCRreplayGuard() || !c) return;
  const float scale = (v[4] != 0 && v[5] != 0) ? ratio(v[4], v[5]) : c->posScale;
  if (c->x == v[0] && c->y == v[1] && c->z == v[2] && c->priority == v[3] && c->posScale == scale) return;
  flagIfVisible(c);
  c->x = v[0];
  c->y = v[1];
  c->z = v[2];
  c->priority = v[3];
  c->posScale = scale;
}

void CELcmdPosZ(ArgCursor* cursor) {
  int32_t v[4] = {-1, 0, 0, 0};  // cell, x, y, z
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c || (c->x == v[1] && c->y == v[2] && c->z == v[3])) return;
  flagIfVisible(c);
  c->x = v[1];
  c->y = v[2];
  c->z = v[3];
}

void CELcmdPosM(ArgCursor* cursor) {
  int32_t head[2] = {-1, 0};  // cell, mask
  readInts(cursor, head);
  Cell* c = spriteCell(head[0]);
  int32_t v[6] = {};  // x, y, z, priority, num, den
  if (c) {
    v[0] = c->x;
    v[1] = c->y;
    v[2] = c->z;
    v[3] = c->priority;
  }
  readInts(cursor, v);
  if (SCRreplayGuard() || !c) return;
  flagIfVisible(c);
  int32_t* fields[4] = {&c->x, &c->y, &c->z, &c->priority};
  const uint32_t mask = uint32_t(head[1]);
  for (int i = 0; i < 4; ++i)
    if (mask & (1u << i)) *fields[i] = v[i];
  for (int i = 0; i < 4; ++i)
    if (mask & (0x10u << i)) *fields[i] = wrapAdd(*fields[i], v[i]);
  if (v[4] != 0 && v[5] != 0) c->posScale = ratio(v[4], v[5]);
}

void CELcmdDrawSurf(ArgCursor* cursor) {
  int32_t v[2] = {-1, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c || c->target == v[1]) return;
  c->target = v[1];
  c->changed = 1;
}

void CELcmdGroup(ArgCursor* cursor) {
  int32_t v[3] = {-1, 0, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  c->groupBits = uint32_t(v[1]);
  c->dependMask = uint32_t(v[2]);
}

void CELcmdSurf(ArgCursor* cursor) {
  int32_t v[2] = {-1, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c || c->source == v[1]) return;
  c->source = v[1];
  c->changed = 1;
}

void CELcmdSrc(ArgCursor* cursor) {
  int32_t v[5] = {-1, 0, 0, 0, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  if (Cell* c = spriteCell(v[0])) storeSrc(c, v[1], v[2], v[3], v[4]);
}

void CELcmdReduct(ArgCursor* cursor) {
  int32_t v[3] = {-1, 0, 65536};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  c->scaleX = c->scaleY = c->scaleZ = ratio(v[1], v[2]);
  c->changed = 1;
}

void CELcmdTone(ArgCursor* cursor) {
  int32_t v[2] = {-1, 255};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  if (v[1] < 256) {
    c->tone = v[1];
    c->toneColour = 0;
  } else {
    c->tone = int32_t(511u - uint32_t(v[1]));
    c->toneColour = 0x00FFFFFFu;
  }
  c->changed = 1;
}

void CELcmdMove(ArgCursor* cursor) {
  int32_t v[3] = {-1, 0, 0};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c || (v[1] == 0 && v[2] == 0)) return;
  flagIfVisible(c);
  c->x = wrapAdd(c->x, v[1]);
  c->y = wrapAdd(c->y, v[2]);
}

void CELcmdAlpha(ArgCursor* cursor) {
  int32_t v[2] = {-1, 255};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  c->alpha = v[1];
  c->blend = 1;  // alpha blend
  c->changed = 1;
}

void CELcmdCKey(ArgCursor* cursor) {
  int32_t v[2] = {-1, int32_t(COLORKEY_NONE)};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  if (Cell* c = spriteCell(v[0])) c->colourKey = uint32_t(v[1]);
}

void CELcmdRedraw(ArgCursor* cursor) {
  int32_t v[1] = {-1};
  readInts(cursor, v);
}

void CELcmdErase(ArgCursor* cursor) {
  int32_t v[1] = {-1};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  const int32_t self = Interp.CurThreadId;
  bool ownFreed = false;
  if (v[0] < 0) {
    for (int32_t n = 0; n < kSpriteCells; ++n) SCRfreeCell(n);
    ownFreed = true;
  } else if (v[0] < kSpriteCells) {
    SCRfreeCell(v[0]);
    ownFreed = v[0] == self;
  }
  if (ownFreed && self >= 0 && self < kSpriteCells) Interp.StepFlags |= STEP_THREAD_END;
}

void CELcmdReductXY(ArgCursor* cursor) {
  int32_t n = -1;
  SCRargInt(cursor, &n);
  Cell* c = spriteCell(n);
  int32_t v[4] = {0, 0, 0, 65536};  // x, y, z, den
  if (c) {
    v[0] = scaleWord(c->scaleX);
    v[1] = scaleWord(c->scaleY);
    v[2] = scaleWord(c->scaleZ);
  }
  readInts(cursor, v);
  if (SCRreplayGuard() || !c) return;
  c->scaleX = ratio(v[0], v[3]);
  c->scaleY = ratio(v[1], v[3]);
  c->scaleZ = ratio(v[2], v[3]);
  c->changed = 1;
}

void CELcmdSrcA(ArgCursor* cursor) {
  int32_t v[6] = {-1, 0, 0, 0, 0, 0};  // cell, frames, sx, sy, sw, sh
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  srcWithWait(c, v[1], [&] { storeSrc(c, v[2], v[3], v[4], v[5]); });
}

void CELcmdToneC(ArgCursor* cursor) {
  int32_t v[3] = {-1, 0, 255};  // cell, colour, level
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  c->tone = v[2];
  c->toneColour = uint32_t(v[1]);
  c->changed = 1;
}

void CELcmdAlphaM(ArgCursor* cursor) {
  int32_t v[3] = {-1, 255, 0};  // cell, alpha, mode
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(v[0]);
  if (!c) return;
  if (v[2] >= 1 && v[2] <= 3) {
    c->alpha = v[1];
    c->blend = v[2];
  } else {
    c->alpha = 256;
    c->blend = 0;
  }
  c->changed = 1;
}

void CELcmdSrcC(ArgCursor* cursor) {
  int32_t n = -1;
  SCRargInt(cursor, &n);
  int32_t v[6] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  if (Cell* c = spriteCell(n)) storeSrcC(c, v);
}

void CELcmdSrcAC(ArgCursor* cursor) {
  int32_t head[2] = {-1, 0};  // cell, frames
  readInts(cursor, head);
  int32_t v[6] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
  readInts(cursor, v);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(head[0]);
  if (!c) return;
  srcWithWait(c, head[1], [&] { storeSrcC(c, v); });
}
