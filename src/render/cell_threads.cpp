// Cell script threads. Every command here has the replay guard; a thread that frees or stops
// its own cell ends after the statement.
#include "render/cell_threads.h"

#include "script/cells.h"
#include "script/command_api.h"
#include "script/register_file.h"

namespace {

// Starts, tests and stops the script threads that belong to cells. Each command reads what
// operands it has, asks the replay guard and then acts through the script layer; the thread
// running the command is ended last, once the other work is done.
constexpr int32_t kSpriteCells = 1500;  // cells 0 to 1499; 1500 is the main script thread

// False for the main script, which therefore survives Init and AStop.
bool inCellThread() { return SCRthreadId() >= 0 && SCRthreadId() < kSpriteCells; }

}  // namespace

void CELcmdInit(ArgCursor*) {
  if (SCRreplayGuard()) return;
  for (int32_t n = 0; n < kSpriteCells; ++n) SCRfreeCell(n);
  SCRstopThread(-1);
  if (inCellThread()) SCRstepEndThread();
}

void CELcmdChk(ArgCursor* cursor) {
  int32_t reg = -1, cell = -1;
  SCRreadArgs(cursor, reg, cell);
  if (SCRreplayGuard() || reg < 0) return;
  // A negative cell asks for the running thread's own number. Otherwise the result is the cell
  // number itself if that cell exists, or -1.
  if (cell < 0) REGset(reg, SCRthreadId());
  else REGset(reg, SCRcell(cell) ? cell : -1);
}

void CELcmdAChk(ArgCursor* cursor) {
  int32_t reg = -1, cell = -1;
  SCRreadArgs(cursor, reg, cell);
  if (SCRreplayGuard() || reg < 0) return;
  REGset(reg, SCRcell(cell) && SCRthreadRunning(cell) ? 1 : 0);
}

void CELcmdAnime(ArgCursor* cursor) {
  int32_t cell = -1;
  char label[256] = {};
  SCRreadArgs(cursor, cell, SCRtext(label));
  if (SCRreplayGuard()) return;
  SCRstartThread(cell, label);
}

void CELcmdExtAnime(ArgCursor* cursor) {
  int32_t cell = -1;
  char file[260] = {}, label[256] = {};
  SCRreadArgs(cursor, cell, SCRtext(file), SCRtext(label));
  if (SCRreplayGuard()) return;
  SCRstartThreadAt(cell, file, label, 0);
}

void CELcmdAStop(ArgCursor* cursor) {
  int32_t cell = -1, self = -1;
  SCRreadArgs(cursor, cell, self);
  if (SCRreplayGuard()) return;
  SCRstopThread(cell);
  // Ending the caller takes an explicit 1 in the second operand and a stop that covers its own
  // cell.
  if (self == 1 && inCellThread() && (cell < 0 || cell == SCRthreadId())) SCRstepEndThread();
}
