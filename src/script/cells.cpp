// Cell record and cell table: every sprite and every script thread is a cell.
#include "script/cells.h"

#include <cstring>
#include <new>

#include "host/codepage.h"
#include "host/diag.h"
#include "platform/display/surface.h"
#include "script/flow.h"
#include "script/interpreter.h"
#include "script/slots.h"

// Owns the heap-allocated cells and the list of script threads that run on them. Starting a thread
// stores script slot and pc in the cell and the cell's number in Interp.ThreadList; freeing a cell
// takes its thread out first. ThreadList, CallStacks and CallDepths run in parallel, so whatever
// moves an entry in one must move it in all three.
CellTableState Cells;

void CellTableState::reset() {
  // Touches no interpreter state: the thread list and Interp's cell pointers stay as they are,
  // unlike in SCRfreeCell.
  for (Cell*& c : CellTable) {
    delete c;
    c = nullptr;
  }
}

Cell* SCRcell(int32_t n) {
  if (n < 0 || n >= CELL_COUNT) return nullptr;
  return Cells.CellTable[n];
}

Cell* SCRallocCell(int32_t n) {
  if (n < 0 || n >= CELL_COUNT) return nullptr;
  SCRfreeCell(n);
  // Value-initialised to zero, so only the defaults that are not zero need setting below.
  Cell* c = new (std::nothrow) Cell{};
  if (!c) return nullptr;
  c->target = SURF_BACK;
  c->groupBits = 0xFFFFFFFFu;
  c->dependMask = 0xFFFFFFFFu;
  c->drawFlags = 0x10003;
  c->posScale = 1.0f;
  c->scaleX = c->scaleY = c->scaleZ = 1.0f;
  c->tone = 255;
  c->alpha = 255;
  c->colourKey = COLORKEY_NONE;
  Cells.CellTable[n] = c;
  return c;
}

Cell* SCRfreeCell(int32_t n) {
  Cell* c = SCRcell(n);
  if (!c) return nullptr;
  // Comes before the delete because stopping writes to the cell; the pointers below are dropped so
  // that none dangles.
  CELstopScript(n);
  if (Interp.CurThreadCell == c) Interp.CurThreadCell = nullptr;
  if (Interp.ReplayThread == c) Interp.ReplayThread = nullptr;
  delete c;
  Cells.CellTable[n] = nullptr;
  return nullptr;
}

namespace {

void stopOne(int32_t cell) {
  if (Cell* c = SCRcell(cell)) {
    std::memset(c->scriptName, 0, sizeof c->scriptName);
    c->scriptSlot = 0;
    c->pc = 0;
  }
  for (int32_t i = 0; i < Interp.ThreadCount; ++i) {
    if (Interp.ThreadList[i] != cell) continue;
    // Later threads move down one place and take their call stacks with them.
    for (int32_t j = i; j + 1 < Interp.ThreadCount; ++j) {
      Interp.ThreadList[j] = Interp.ThreadList[j + 1];
      std::memcpy(Interp.CallStacks[j], Interp.CallStacks[j + 1], sizeof Interp.CallStacks[j]);
      Interp.CallDepths[j] = Interp.CallDepths[j + 1];
    }
    --Interp.ThreadCount;
    const int32_t last = Interp.ThreadCount;
    Interp.ThreadList[last] = 0;
    std::memset(Interp.CallStacks[last], 0, sizeof Interp.CallStacks[last]);
    Interp.CallDepths[last] = 0;
    // A cell is listed at most once, because starting it again reuses its place.
    return;
  }
}

}  // namespace

int CELstartScript(int32_t cell, const char* name, int32_t pc) {
  Cell* c = cell >= 0 && cell < CELL_MAIN_SCRIPT ? SCRcell(cell) : nullptr;
  if (!c) return 0;
  int32_t at = 0;
  while (at < Interp.ThreadCount && Interp.ThreadList[at] != cell) ++at;
  // Only a cell not yet listed can get here with a full list; a listed one restarts in its own
  // place.
  if (at >= THREAD_LIST_SIZE) {
    DIAGreport("script", "the thread of cell %d is not started: %d threads already run", cell, THREAD_LIST_SIZE);
    return 0;
  }
  // A longer name is cut before a character, never inside one.
  size_t n = 0;
  const char* text = name ? name : "";
  while (n < CELL_SCRIPT_NAME_MAX && text[n]) {
    const size_t step = HOSTisLeadByte(uint8_t(text[n])) && text[n + 1] ? 2 : 1;
    if (n + step > CELL_SCRIPT_NAME_MAX) break;
    n += step;
  }
  std::memset(c->scriptName, 0, sizeof c->scriptName);
  std::memcpy(c->scriptName, text, n);
  c->scriptSlot = Interp.CurScriptSlot;
  SCRsetCellPc(*c, pc);
  std::memset(Interp.CallStacks[at], 0, sizeof Interp.CallStacks[at]);
  Interp.CallDepths[at] = 0;
  Interp.ThreadList[at] = cell;
  if (at == Interp.ThreadCount) ++Interp.ThreadCount;
  return 1;
}

int32_t CELstartScriptAt(int32_t cell, const char* file, const char* label, int report) {
  char name[260];
  SCRextScriptName(name, file);
  int32_t slot = 0;
  const int32_t pc = SCRfindExtLabel(&slot, -1, name, label, report);
  if (pc < 0) return -1;
  // CELstartScript takes the script slot from Interp, so the found slot is lent for that call and
  // put back even when the start fails.
  const int32_t saved = Interp.CurScriptSlot;
  Interp.CurScriptSlot = slot;
  const int started = CELstartScript(cell, name, pc);
  Interp.CurScriptSlot = saved;
  return started ? pc : -1;
}

void CELstopScript(int32_t cell) {
  // Each stop moves the next thread to place 0, so the loop empties the list.
  if (cell == -1) {
    while (Interp.ThreadCount > 0) stopOne(Interp.ThreadList[0]);
    return;
  }
  if (cell < 0 || cell >= CELL_COUNT) return;
  stopOne(cell);
}
