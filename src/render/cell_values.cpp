// Clip rectangles, overlay kinds, copies and work values. CCopy and CCopyReg lack the replay
// guard; every other command here has it.
#include "render/cell_values.h"

#include <cstddef>
#include <cstring>

#include "host/diag.h"
#include "host/rect.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/register_file.h"
#include "script/value_op.h"

namespace {

constexpr int32_t kSpriteCells = 1500;

Cell* spriteCell(int32_t n) { return n >= 0 && n < kSpriteCells ? SCRcell(n) : nullptr; }

// The sprite fields a copy takes: target through the words before visible, and tone through
// the words after work; visibility, effect, clip, the script part and the overlay stay.
constexpr size_t kFirstRunEnd = offsetof(Cell, visible);
constexpr size_t kSecondRun = offsetof(Cell, tone);
constexpr size_t kSecondRunEnd = offsetof(Cell, scriptName);
static_assert(kFirstRunEnd == 92 && kSecondRun == 112 && kSecondRunEnd == 156);
constexpr int32_t kCopiedWords = int32_t((kFirstRunEnd + kSecondRunEnd - kSecondRun) / 4);
static_assert(kCopiedWords == 34);

// The thread or cell a work command names: a negative number is the running thread; beyond
// the main script's cell there is none.
int32_t workOwner(int32_t n) { return n < 0 ? SCRthreadId() : n; }

}  // namespace

void CELcmdClip(ArgCursor* cursor) {
  int32_t cell = -1;
  Rect r{};
  SCRreadArgs(cursor, cell, r.left, r.top, r.right, r.bottom);
  if (SCRreplayGuard()) return;
  CELsetClipRect(cell, r);
}

void CELcmdOvl(ArgCursor* cursor) {
  int32_t cell = -1, mode = -1, follow = 0;
  SCRreadArgs(cursor, cell, mode, follow);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(cell);
  if (!c) return;
  if (mode == 0) {
    c->overlay = OVL_NONE;
  } else if (mode == 1) {
    c->overlay = OVL_OVERLAY;
  } else if (mode == 2) {
    // The compositor reads the followed cell every frame: it must lie in the cell table.
    if (follow < 0 || follow >= kSpriteCells) {
      DIAGreport("render", "cell %d cannot follow cell %d: there is no such sprite cell", cell, follow);
      return;
    }
    c->overlay = OVL_LINKED;
    c->follow = follow;
  }
}

void CELcmdCopy(ArgCursor* cursor) {
  int32_t to = -1, from = -1;
  SCRreadArgs(cursor, to, from);
  Cell* d = spriteCell(to);
  const Cell* s = spriteCell(from);
  if (!d || !s || d == s) return;
  auto* db = reinterpret_cast<unsigned char*>(d);
  const auto* sb = reinterpret_cast<const unsigned char*>(s);
  std::memcpy(db, sb, kFirstRunEnd);
  std::memcpy(db + kSecondRun, sb + kSecondRun, kSecondRunEnd - kSecondRun);
}

void CELcmdCopyReg(ArgCursor* cursor) {
  int32_t reg = -1, cell = -1;
  SCRreadArgs(cursor, reg, cell);
  const Cell* c = spriteCell(cell);
  if (!c) return;
  int32_t words[kCopiedWords];
  const auto* b = reinterpret_cast<const unsigned char*>(c);
  std::memcpy(words, b, kFirstRunEnd);
  std::memcpy(words + kFirstRunEnd / 4, b + kSecondRun, kSecondRunEnd - kSecondRun);
  // Registers outside the file are passed over, one by one.
  for (int32_t i = 0; i < kCopiedWords; ++i) {
    const int64_t r = int64_t(reg) + i;
    if (r >= 0 && r < REG_COUNT) REGset(int32_t(r), words[i]);
  }
}

void CELcmdWrk(ArgCursor* cursor) {
  int32_t cell = -1, index = -1, value = 0, op = 0;
  SCRreadArgs(cursor, cell, index, value, op);
  if (SCRreplayGuard()) return;
  Cell* c = SCRcell(workOwner(cell));
  if (!c || index < 0 || index > 3) return;
  SCRvalueOpOrRead(op, c->work[index], value);
}

void CELcmdLWrk(ArgCursor* cursor) {
  int32_t thread = -1, index = -1, value = 0, op = 0;
  SCRreadArgs(cursor, thread, index, value, op);
  if (SCRreplayGuard()) return;
  if (int32_t* local = SCRthreadLocal(workOwner(thread), index)) SCRvalueOpOrRead(op, *local, value);
}

void CELcmdAdjMsg(ArgCursor* cursor) {
  int32_t cell = -1, x = 0, y = 0;
  SCRreadArgs(cursor, cell, x, y);
  if (SCRreplayGuard()) return;
  Cell* c = spriteCell(cell);
  if (!c) return;
  const uint32_t f = Kernels.TextScaleLock ? 1u : 2u;
  c->srcX = int32_t(uint32_t(x) + (uint32_t(c->srcX) - uint32_t(x)) * f);
  c->srcY = int32_t(uint32_t(y) + (uint32_t(c->srcY) - uint32_t(y)) * f);
  c->srcW = int32_t(uint32_t(c->srcW) * 2u);
  c->srcH = int32_t(uint32_t(c->srcH) * 2u);
}
