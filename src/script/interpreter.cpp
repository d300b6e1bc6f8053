// Interpreter: threads, scheduler and step loop.
#include "script/interpreter.h"

#include <cstring>

#include "script/command_table.h"
#include "script/flow.h"
#include "script/lexer.h"
#include "script/operands.h"
#include "script/slots.h"

InterpState Interp;

void InterpState::reset() {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  CurThreadId = CELL_MAIN_SCRIPT;
  StatementPc = -1;
  NextPc = -1;
  CurCommand = -1;
}

namespace {

bool processing() { return Engine.ProcessingEnabled != 0; }

// The three current-thread words for a thread.
void enterThread(int32_t id, Cell* cell) {
  Interp.CurThreadId = id;
  Interp.CurThreadCell = cell;
  Interp.CurScriptSlot = cell->scriptSlot;
}

// The operands from pc on, pushed as SCRevalPush does, with the stack count kept in a register;
// returns the pc of the command after them.
int32_t pushOperands(const Instruction* code, int32_t codeCount, int32_t pc) {
  TARVOSE_ASSERT(EvalStack.count >= 0 && EvalStack.count <= EVAL_STACK_SIZE);
  int32_t n = EvalStack.count < 0 ? 0 : EvalStack.count;
  Instruction* entries = EvalStack.entries;
  for (; static_cast<uint32_t>(pc) < static_cast<uint32_t>(codeCount) && SCRisOperand(code[pc]); ++pc)
    if (n < EVAL_STACK_SIZE) entries[n++] = code[pc];
  EvalStack.count = n;
  return pc;
}

}  // namespace

ScriptErrorBox SCRerrorBoxHook = nullptr;
void (*SCRpendingLoadHook)() = nullptr;
void (*SCRinitHook)() = nullptr;
void (*SCRshutdownHook)() = nullptr;

void SCRerrorBox(const char* text) {
  if (SCRerrorBoxHook) SCRerrorBoxHook(text);
}

bool SCRreplayGuard() {
  return (Engine.EngineFlags & ENG_REPLAY) && Interp.CurThreadCell && Interp.CurThreadCell == Interp.ReplayThread;
}

void SCRinit() {
  SCRhashAlloc(MacroTable, 8192, 4096);
  Cell* main = SCRallocCell(CELL_MAIN_SCRIPT);
  if (main) main->pc = 0;
  if (SCRinitHook) SCRinitHook();
}

int SCRstartMain(const char* scriptName) {
  const int32_t slot = SCRload(-1, scriptName);
  if (!slot) return 0;
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  if (!main) main = SCRallocCell(CELL_MAIN_SCRIPT);
  if (!main) return 0;
  const ScriptSlot* s = SCRslot(slot);
  SCRsetCellPc(*main, SCRfindLabel(slot, nullptr, 0));
  main->textCursor = 0;
  std::strncpy(main->scriptName, s->baseName, sizeof main->scriptName - 1);
  main->scriptName[sizeof main->scriptName - 1] = 0;
  main->scriptSlot = slot;
  Interp.CurScriptSlot = slot;
  return 1;
}

int32_t SCRstep(int32_t pc, uint32_t* outFlags) {
  Interp.StepFlags = 0;
  if (outFlags) *outFlags = 0;
  const RunFunction* runs = SCRcommandRuns();
  const CommandDef* defs = CommandTable;
  const int32_t endRow = SCRspecialToken(TOK_END);
  // The statement end is taken inline only while it does nothing but empty the stack; -1 is no
  // instruction's type.
  const int32_t inlineEnd = runs[endRow] == SCRrunEnd ? endRow : -1;
  const uint64_t budget = Interp.StepBudget > 0 ? static_cast<uint64_t>(Interp.StepBudget) : UINT64_MAX;
  // The slot is looked up again only when a command changes the running script; its code is
  // read anew after every command, since a command may load it again.
  int32_t slotNumber = Interp.CurScriptSlot;
  const ScriptSlot* slot = SCRslot(slotNumber);
  const Instruction* code = slot ? slot->code.data() : nullptr;
  uint32_t codeCount = slot ? static_cast<uint32_t>(slot->code.size()) : 0;
  for (uint64_t ran = 0;; ++ran) {
    if (!processing()) {
      Interp.StepFlags = STEP_FATAL;
      break;
    }
    if (ran >= budget) {
      Interp.StepFlags = STEP_YIELD;
      break;
    }
    if (static_cast<uint32_t>(pc) < codeCount && code[pc].type == inlineEnd) {
      // Every statement ends with one; all it does is empty the stack.
      Interp.StatementPc = pc;
      Interp.StepFlags = 0;
      Interp.NextPc = ++pc;
      EvalStack.count = 0;
      continue;
    }
    Interp.StatementPc = pc;
    const int32_t runStart = pc;
    const int32_t countAtRun = EvalStack.count;
    pc = pushOperands(code, static_cast<int32_t>(codeCount), pc);
    if (static_cast<uint32_t>(pc) >= codeCount) {
      // A thread whose code has run out ends instead of reading past its script.
      if (Interp.CurThreadId != CELL_MAIN_SCRIPT) CELstopScript(Interp.CurThreadId);
      Interp.StepFlags = STEP_THREAD_END;
      pc = -1;
      break;
    }
    const Instruction& ins = code[pc];
    // Loading checked that the index is a row of the table.
    const int32_t index = SCRcommandIndex(ins);
    Interp.StepFlags = 0;
    Interp.NextPc = pc + 1;
    const RunFunction run = runs[index];
    if (run) {
      int32_t count = ins.argCount + defs[index].leftArgs;
      // Operands produced before a repeat may be gone: never read below the stack.
      if (count > EvalStack.count) count = EvalStack.count;
      EvalStack.count -= count;
      ArgCursor cursor{0, static_cast<int8_t>(count > 127 ? 127 : count)};
      Interp.CurCommand = index;
      Interp.CommandPc = pc;
      run(&cursor);
      Interp.CurCommand = -1;
      if (Interp.CurScriptSlot != slotNumber) {
        slotNumber = Interp.CurScriptSlot;
        slot = SCRslot(slotNumber);
      }
      code = slot ? slot->code.data() : nullptr;
      codeCount = slot ? static_cast<uint32_t>(slot->code.size()) : 0;
    }
    const uint32_t f = Interp.StepFlags;
    if (!f) {
      pc = Interp.NextPc;
      continue;
    }
    if (f & STEP_JUMP) {
      pc = Interp.StatementPc;
    } else if (f & STEP_REPEAT) {
      pc = runStart;
      EvalStack.count = countAtRun < EvalStack.count ? countAtRun : EvalStack.count;
    } else {
      pc = Interp.NextPc;
    }
    if (f & 0xFDu) break;
  }
  if (outFlags) *outFlags = Interp.StepFlags;
  return pc;
}

int SCRrunFrame() {
  if ((Engine.TriggerFlags & TRIGGER_LOAD_PENDING) && SCRpendingLoadHook) SCRpendingLoadHook();
  for (ForceJumpSlot& fj : Interp.ForceJumpSlots) {
    if (!(Engine.TriggerFlags & fj.mask) || (Engine.TriggerFlags & TRIGGER_LOAD_PENDING)) continue;
    SCRthreadExtJump(fj.thread, fj.file, fj.label);
    Engine.TriggerFlags &= ~fj.mask;
  }

  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  if (!main) return 1;
  enterThread(CELL_MAIN_SCRIPT, main);
  uint32_t flags = 0;
  int32_t pc = SCRstep(SCRcellPc(*main), &flags);
  if (!processing() || (flags & (STEP_FATAL | STEP_THREAD_END))) return 1;
  if ((main = SCRcell(CELL_MAIN_SCRIPT))) SCRsetCellPc(*main, pc);

  for (int32_t i = 0; i < Interp.ThreadCount;) {
    const int32_t id = Interp.ThreadList[i];
    Cell* cell = SCRcell(id);
    // A thread started at a label that was not found stays listed, without running.
    if (!cell || cell->pc == 0) {
      ++i;
      continue;
    }
    enterThread(id, cell);
    pc = SCRstep(SCRcellPc(*cell), &flags);
    if (!processing() || (flags & STEP_FATAL)) return 1;
    if (flags & STEP_THREAD_END) {
      // The thread has left the list; one that only claimed to is taken out, so the pass ends.
      if (i < Interp.ThreadCount && Interp.ThreadList[i] == id) CELstopScript(id);
      continue;
    }
    // A thread that stopped without ending keeps no pc, and the next one now stands at i; one
    // that stopped a thread before it stands one place lower.
    int32_t at = i < Interp.ThreadCount ? i : Interp.ThreadCount - 1;
    while (at >= 0 && Interp.ThreadList[at] != id) --at;
    if (at < 0) continue;
    if ((cell = SCRcell(id))) SCRsetCellPc(*cell, pc);
    i = at + 1;
  }
  return 0;
}

void SCRshutdown() {
  if (SCRshutdownHook) SCRshutdownHook();
  SCRfreeCell(CELL_MAIN_SCRIPT);
}
