// The narrow API of run functions over the interpreter's state.
#include "script/command_api.h"

#include <cstring>

#include "script/interpreter.h"
#include "script/slots.h"

// Lets run functions steer the interpreter without touching its tables. The step functions only
// add bits to Interp.StepFlags, so several requests from one statement add up. Thread starts go
// through the cell module, and when the running thread restarts itself the current slot and pc are
// redirected as well.
void SCRstepWait() { Interp.StepFlags |= STEP_WAIT; }
void SCRstepRepeat() { Interp.StepFlags |= STEP_REPEAT; }
void SCRstepEndThread() { Interp.StepFlags |= STEP_THREAD_END; }
void SCRstepYield() { Interp.StepFlags |= STEP_YIELD; }

Cell* SCRthreadCell() { return Interp.CurThreadCell; }
int32_t SCRthreadId() { return Interp.CurThreadId; }

int32_t* SCRthreadLocal(int32_t thread, int32_t n) {
  if (thread < 0 || thread >= CELL_COUNT || n < 0 || n >= THREAD_LOCAL_COUNT) return nullptr;
  return &Interp.ThreadLocals[thread][n];
}

bool SCRlocalText(int32_t n, std::string& text) {
  const int32_t id = Interp.CurThreadId;
  if (n < 0 || n >= THREAD_LOCAL_COUNT || id < 0 || id >= CELL_COUNT) return false;
  const char* bytes = reinterpret_cast<const char*>(&Interp.ThreadLocals[id][n]);
  // The bound keeps unterminated text inside this thread's row: from local 60, at most 16 bytes
  // are read.
  text.assign(bytes, strnlen(bytes, size_t(THREAD_LOCAL_COUNT - n) * 4));
  return true;
}

bool SCRthreadRunning(int32_t cell) {
  for (int32_t i = 0; i < Interp.ThreadCount; ++i)
    if (Interp.ThreadList[i] == cell) return true;
  return false;
}

void SCRstopThread(int32_t cell) { CELstopScript(cell); }

namespace {

bool spriteCell(int32_t cell) { return cell >= 0 && cell < CELL_MAIN_SCRIPT && SCRcell(cell); }

// A thread that restarts itself goes on from its new start at once; without one it stops
// where it is and stays listed.
void restartHere(int32_t cell) {
  // Another cell's new start is already in its record; only the running thread also has live
  // copies to replace.
  if (cell != Interp.CurThreadId) return;
  const Cell* c = SCRcell(cell);
  if (!c) return;
  Interp.CurScriptSlot = c->scriptSlot;
  Interp.StatementPc = SCRcellPc(*c);
  Interp.StepFlags |= STEP_JUMP | (Interp.StatementPc < 0 ? uint32_t(STEP_YIELD) : 0u);
}

}  // namespace

bool SCRstartThread(int32_t cell, const char* label) {
  if (!spriteCell(cell)) return false;
  // A missing label gives a negative pc, which is passed on rather than treated as failure.
  const int32_t pc = SCRfindLabel(Interp.CurScriptSlot, label, 1);
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  if (!CELstartScript(cell, s ? s->baseName : "", pc)) return false;
  restartHere(cell);
  return true;
}

bool SCRstartThreadAt(int32_t cell, const char* file, const char* label, int report) {
  // Here a missing label fails before any thread is changed.
  if (!spriteCell(cell) || CELstartScriptAt(cell, file, label, report) < 0) return false;
  restartHere(cell);
  return true;
}
