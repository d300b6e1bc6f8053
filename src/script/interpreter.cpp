// Interpreter: threads, scheduler and step loop.
#include "script/interpreter.h"

#include <cstring>

#include "script/command_api.h"
#include "script/command_table.h"
#include "script/flow.h"
#include "script/flow_blocks.h"
#include "script/lexer.h"
#include "script/operands.h"
#include "script/operators.h"
#include "script/register_file.h"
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

// Statements mostly have one to three operands: those copies go without a loop.
void pushOperands(Instruction* to, const Instruction* from, int32_t n) {
  if (n <= 0) return;
  to[0] = from[0];
  if (n == 1) return;
  to[1] = from[1];
  if (n == 2) return;
  for (int32_t i = 2; i < n; ++i) to[i] = from[i];
}

// A thread whose code has run out ends instead of reading past its script.
void endThread() {
  if (Interp.CurThreadId != CELL_MAIN_SCRIPT) CELstopScript(Interp.CurThreadId);
  Interp.StepFlags = STEP_THREAD_END;
}

// Stands in for a slot number that names none: no code, so the thread ends.
const ScriptSlot kNoSlot{};

const ScriptSlot& slotOrNone(int32_t slot) {
  const ScriptSlot* s = SCRslot(slot);
  return s ? *s : kNoSlot;
}

enum : uint8_t {
  INLINE_NONE,
  INLINE_LESS,
  INLINE_LESS_EQUAL,
  INLINE_GREATER,
  INLINE_GREATER_EQUAL,
  INLINE_EQUAL,
  INLINE_NOT_EQUAL,
  INLINE_ADD,
  INLINE_SUB,
  INLINE_ASSIGN,
  INLINE_IF2,
  INLINE_JUMP,
  INLINE_KINDS
};

// By kind: the run function the loop stands in for.
constexpr RunFunction kInlineRuns[INLINE_KINDS] = {
    nullptr,       SCRopLess, SCRopLessEqual, SCRopGreater, SCRopGreaterEqual, SCRopEqual,
    SCRopNotEqual, SCRopAdd,  SCRopSub,       SCRopAssign,  SCRcmdIf2,         SCRcmdJump,
};

// What the run function of kind does with the two operands on top of the stack of n when
// both are plain numbers or in-range registers; false leaves the command to the run function.
// Leaves the stack as the run function would.
inline bool runInline(uint8_t kind, int32_t n) {
  Instruction* args = EvalStack.entries + n - 2;
  int32_t a = 0, b = 0;
  if (!SCRplainInt(args[1], b)) return false;
  if (kind == INLINE_ASSIGN) {
    const Instruction t = args[0];
    if (t.type != OPND_REG || static_cast<uint32_t>(t.value) >= static_cast<uint32_t>(REG_COUNT))
      return false;
    Registers.RegisterFile[t.value] = b;
    args[0] = Instruction{0, 0, OPND_INT, b};
    EvalStack.count = n - 1;
    return true;
  }
  if (!SCRplainInt(args[0], a)) return false;
  int32_t v = 0;
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (kind) {
    case INLINE_IF2:
      // Only the taken branch: the other searches the blocks.
      if (!b) return false;
      EvalStack.count = n - 2;
      return true;
    case INLINE_LESS:
      v = a < b;
      break;
    case INLINE_LESS_EQUAL:
      v = a <= b;
      break;
    case INLINE_GREATER:
      v = a > b;
      break;
    case INLINE_GREATER_EQUAL:
      v = a >= b;
      break;
    case INLINE_EQUAL:
      v = a == b;
      break;
    case INLINE_NOT_EQUAL:
      v = a != b;
      break;
    case INLINE_ADD:
      v = static_cast<int32_t>(ua + ub);
      break;
    case INLINE_SUB:
      v = static_cast<int32_t>(ua - ub);
      break;
    default:
      return false;
  }
  args[0] = Instruction{0, 0, OPND_INT, v};
  EvalStack.count = n - 1;
  return true;
}

// A jump by the command at pc in slot (whose record is s) to a label already found there, the
// label on top of the stack of n; the target, or -1 to leave the jump to its run function (a
// label from a register, one not found yet or missing).
[[gnu::noinline]] int32_t keptJump(const ScriptSlot* s, int32_t slot, int32_t pc, int32_t n) {
  const int32_t target = SCRkeptLabelOperand(s, pc, EvalStack.entries[n - 1]);
  if (target < 0) return -1;
  EvalStack.count = n - 1;
  Interp.StatementPc = target;
  SCRsetThreadScript(Interp.CurThreadCell, slot, s);
  return target;
}

}  // namespace

uint8_t SCRinlineKind(RunFunction run) {
  if (!run) return INLINE_NONE;
  for (uint8_t k = 1; k < INLINE_KINDS; ++k)
    if (kInlineRuns[k] == run) return k;
  return INLINE_NONE;
}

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
  // The statement end is taken inline only while it does nothing but empty the stack.
  const bool inlineEnd = runs[SCRspecialToken(TOK_END)] == SCRrunEnd;
  uint64_t left = Interp.StepBudget > 0 ? static_cast<uint64_t>(Interp.StepBudget) : UINT64_MAX;
  // The slot is looked up again only when a command changes the running script; its code and
  // steps are read anew after every command, since a command may load it again.
  // The flags are clear at the top of every turn: a command that leaves none leaves them so,
  // and they are cleared after one that the loop goes on from.
  int32_t slotNumber = Interp.CurScriptSlot;
  const ScriptSlot* slot = &slotOrNone(slotNumber);
  const Instruction* code = slot->code.data();
  const ScriptSlot::Step* steps = slot->steps.data();
  uint32_t codeCount = static_cast<uint32_t>(slot->steps.size());
  for (;; --left) {
    if (!processing()) {
      Interp.StepFlags = STEP_FATAL;
      break;
    }
    if (!left) {
      Interp.StepFlags = STEP_YIELD;
      break;
    }
    Interp.StatementPc = pc;
    if (static_cast<uint32_t>(pc) >= codeCount) {
      endThread();
      pc = -1;
      break;
    }
    ScriptSlot::Step st = steps[pc];
    if (st.operands < 0) {
      // Every statement ends with one.
      if (inlineEnd) {
        Interp.NextPc = ++pc;
        EvalStack.count = 0;
        continue;
      }
      st.operands = 0;
    }
    const int32_t runStart = pc;
    const int32_t countAtRun = EvalStack.count;
    TARVOSE_ASSERT(countAtRun >= 0 && countAtRun <= EVAL_STACK_SIZE);
    // The operands go on the stack as SCRevalPush would put them: those past a full stack are
    // dropped.
    int32_t n = countAtRun;
    if (static_cast<uint32_t>(n) + static_cast<uint32_t>(st.operands) <= EVAL_STACK_SIZE) {
      pushOperands(EvalStack.entries + n, code + pc, st.operands);
      n += st.operands;
    } else {
      if (n < 0) n = 0;
      const int32_t room = n < EVAL_STACK_SIZE ? EVAL_STACK_SIZE - n : 0;
      const int32_t take = st.operands < room ? st.operands : room;
      pushOperands(EvalStack.entries + n, code + pc, take);
      n += take;
    }
    pc += st.operands;
    if (st.row < 0) {
      EvalStack.count = n;
      endThread();
      pc = -1;
      break;
    }
    const int32_t index = st.row;
    const int32_t next = pc + 1;
    Interp.NextPc = next;
    const RunFunction run = runs[index];
    if (run) {
      // Operands produced before a repeat may be gone: never read below the stack.
      const int32_t count = st.count < n ? st.count : n;
      Interp.CurCommand = index;
      Interp.CommandPc = pc;
      // The kind stands only while the row keeps the run function it was decoded with.
      if (st.inlined && run == kInlineRuns[st.inlined]) {
        if (st.inlined == INLINE_JUMP) {
          const int32_t target = count == 1 ? keptJump(slot, slotNumber, pc, n) : -1;
          if (target >= 0) {
            pc = target;
            continue;
          }
        } else if (count == 2 && runInline(st.inlined, n)) {
          pc = next;
          continue;
        }
      }
      EvalStack.count = n - count;
      ArgCursor cursor{0, static_cast<int8_t>(count > 127 ? 127 : count)};
      run(&cursor);
      if (Interp.CurScriptSlot != slotNumber) {
        slotNumber = Interp.CurScriptSlot;
        slot = &slotOrNone(slotNumber);
      }
      code = slot->code.data();
      steps = slot->steps.data();
      codeCount = static_cast<uint32_t>(slot->steps.size());
    } else {
      EvalStack.count = n;
    }
    const uint32_t f = Interp.StepFlags;
    // Only the step loop sets NextPc.
    if (!f) {
      pc = next;
      continue;
    }
    if (f & STEP_JUMP) {
      pc = Interp.StatementPc;
    } else if (f & STEP_REPEAT) {
      pc = runStart;
      EvalStack.count = countAtRun < EvalStack.count ? countAtRun : EvalStack.count;
    } else {
      pc = next;
    }
    if (f & 0xFDu) break;
    Interp.StepFlags = 0;
  }
  Interp.CurCommand = -1;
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
