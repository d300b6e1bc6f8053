// Cell patterns. The build subroutine runs on the thread that called CellTSet, so its CellI
// lines may be spread over ticks; one build is open at a time.
#include "render/cell_patterns.h"

#include "platform/display/pattern.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/frame_state.h"

PatternBuildState PatternBuild;

namespace {

constexpr int32_t kSpriteCells = 1500;

void dropBuild() {
  PatternBuild.PatternBuildList.clear();
  PatternBuild.PatternBuildList.shrink_to_fit();
  PatternBuild.PatternBuildCount = 0;
}

}  // namespace

void CELcmdCellTSet(ArgCursor* cursor) {
  int32_t surface = 0;
  char label[256] = {};
  SCRreadArgs(cursor, surface, SCRtext(label));
  // A build left open by an earlier subroutine is dropped, its entries freed.
  dropBuild();
  PatternBuild.PatternBuildSurface = surface;
  // Without a subroutine to run there is no CellI to close the build.
  if (!SCRcallLabel(label)) dropBuild();
}

void CELcmdCellI(ArgCursor* cursor) {
  PatternRect p;
  SCRreadArgs(cursor, p.x, p.y, p.width, p.height, p.hotX, p.hotY);
  PatternBuildState& b = PatternBuild;
  if (p.width != 0 && p.height != 0) {
    b.PatternBuildList.push_back(p);
    b.PatternBuildCount = int32_t(b.PatternBuildList.size());
    return;
  }
  b.PatternBuildList.push_back(PatternRect{});
  DXGLsetPatterns(b.PatternBuildSurface, b.PatternBuildList.data(), 1);
  dropBuild();
  SCRreturnCall();
}

void CELcmdCellTReset(ArgCursor* cursor) {
  int32_t surface = -1;
  SCRreadArgs(cursor, surface);
  if (SCRreplayGuard()) return;
  DXGLclearPatterns(surface);
}

void CELcmdCell(ArgCursor* cursor) {
  int32_t cell = -1, pattern = 0, surface = -1;
  SCRreadArgs(cursor, cell, pattern, surface);
  if (SCRreplayGuard()) return;
  DXGLselectPattern(cell, pattern, surface);
}

void CELcmdCellA(ArgCursor* cursor) {
  int32_t cell = -1, pattern = 0, frames = 0;
  SCRreadArgs(cursor, cell, pattern, frames, SCRskip);
  if (SCRreplayGuard()) return;
  // No cell, no countdown: the thread goes on.
  Cell* c = cell >= 0 && cell < kSpriteCells ? SCRcell(cell) : nullptr;
  if (!c) return;
  if (c->waitMs < 1) {
    const int64_t ms = int64_t(frames) * Frame.FramePeriodMs;
    c->waitMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : int32_t(ms);
    DXGLselectPattern(cell, pattern, -1);
  } else {
    c->waitMs -= Frame.FramePeriodMs;
  }
  if (c->waitMs > 0) SCRstepWait();
}
