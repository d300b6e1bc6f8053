// Flow commands: waits, conditions, structured blocks, loops, pacing restart and file tests.
#include "script/flow_blocks.h"

#include <vector>

#include "script/register_file.h"
#include "host/clock.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/flow.h"
#include "script/interpreter.h"
#include "script/slots.h"

int32_t SwitchValue = 0;

namespace {

const std::vector<BlockEntry>* blockTable() {
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  return s ? &s->blocks : nullptr;
}

// Continues at entry e's target.
void jumpTo(const BlockEntry& e) {
  if (e.target < 0) return;
  Interp.StatementPc = e.target / 8;
  Interp.StepFlags |= STEP_JUMP;
}

// From entry b, the first entry of one of kinds at depth, forward or backward; false when none.
bool search(int32_t b, int32_t depth, int16_t kinds, bool forward) {
  const std::vector<BlockEntry>* t = blockTable();
  if (!t) return false;
  const int32_t n = static_cast<int32_t>(t->size());
  for (int32_t i = forward ? b + 1 : b - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
    const BlockEntry& e = (*t)[static_cast<size_t>(i)];
    if ((e.kind & kinds) && e.depth == depth) {
      jumpTo(e);
      return true;
    }
  }
  return false;
}

// Searches at the depth of the command's own entry b.
void searchOwn(int32_t b, int16_t kinds) {
  const std::vector<BlockEntry>* t = blockTable();
  if (!t || b < 0 || b >= static_cast<int32_t>(t->size())) return;
  search(b, (*t)[static_cast<size_t>(b)].depth, kinds, true);
}

// The depth Continue and Break mean: the next entry's, one less when that entry opens a block
// later in the same body; -1 when no entry follows.
int32_t loopDepth(int32_t b) {
  const std::vector<BlockEntry>* t = blockTable();
  if (!t || b < 0 || b >= static_cast<int32_t>(t->size())) return -1;
  const BlockEntry& e = (*t)[static_cast<size_t>(b)];
  return (e.kind & (BLK_IF2 | BLK_SWITCH)) ? e.depth - 1 : e.depth;
}

bool localJump(const char* label) {
  const int32_t pc = SCRfindLabel(Interp.CurScriptSlot, label, 1);
  if (pc < 0) return false;
  Interp.StatementPc = pc;
  Interp.StepFlags |= STEP_JUMP;
  return true;
}

}  // namespace

void SCRcmdWaitR(ArgCursor* cursor) {
  int32_t n = 0;
  SCRreadArgs(cursor, n);
  if (SCRreplayGuard()) return;
  for (ReserveJumpSlot& r : Interp.ReserveJumpSlots) {
    if ((r.kind != 1 && r.kind != 2) || r.thread != SCRthreadId()) continue;
    const ReserveJumpSlot taken = r;
    r = ReserveJumpSlot{};
    if (taken.kind == 1) {
      SCRthreadExtJump(taken.thread, taken.file, taken.label);
    } else {
      SCRthreadExtCall(taken.thread, taken.file, taken.label);
    }
    // A jump that found no target starts the statement again, which then waits.
    Interp.StepFlags |= STEP_JUMP;
    return;
  }
  cursor->next = 0;
  SCRcmdWait(cursor);
}

void SCRcmdIf(ArgCursor* cursor) {
  int32_t condition = 0;
  char label[256] = {};
  SCRreadArgs(cursor, condition, SCRtext(label));
  if (condition) localJump(label);
}

void SCRcmdOn(ArgCursor* cursor) {
  int32_t n = -1;
  SCRreadArgs(cursor, n);
  char label[256] = {};
  bool found = false;
  for (int32_t i = 0; SCRargsLeft(cursor) > 0; ++i) {
    if (i == n) {
      SCRreadArg(cursor, SCRtext(label));
      found = true;
    } else {
      SCRreadArg(cursor, SCRskip);
    }
  }
  if (found && label[0]) localJump(label);
}

namespace {

[[gnu::noinline]] void if2Read(ArgCursor* cursor) {
  int32_t b = -1, condition = 0;
  SCRreadArgs(cursor, b, condition);
  if (!condition) searchOwn(b, BLK_ELSE | BLK_ENDIF);
}

}  // namespace

void SCRcmdIf2(ArgCursor* cursor) {
  int32_t b = -1, condition = 0;
  const Instruction* args = SCRtwoArgs(cursor);
  if (!args || !SCRplainInt(args[0], b) || !SCRplainInt(args[1], condition)) return if2Read(cursor);
  cursor->next = 2;
  if (!condition) searchOwn(b, BLK_ELSE | BLK_ENDIF);
}

void SCRcmdElse(ArgCursor* cursor) {
  int32_t b = -1;
  SCRreadArgs(cursor, b);
  searchOwn(b, BLK_ENDIF);
}

void SCRcmdSwitch(ArgCursor* cursor) {
  int32_t b = -1, value = 0;
  SCRreadArgs(cursor, b, value);
  SwitchValue = value;
  searchOwn(b, BLK_CASE | BLK_ENDSWITCH);
}

void SCRcmdCase(ArgCursor* cursor) {
  int32_t b = -1, value = 0;
  SCRreadArgs(cursor, b, value);
  if (value != SwitchValue) searchOwn(b, BLK_CASE | BLK_ENDSWITCH);
}

void SCRcmdContinue(ArgCursor* cursor) {
  int32_t b = -1;
  SCRreadArgs(cursor, b);
  const int32_t depth = loopDepth(b);
  if (depth >= 0) search(b, depth, BLK_IF2 | BLK_SWITCH, false);
}

void SCRcmdBreak(ArgCursor* cursor) {
  int32_t b = -1;
  SCRreadArgs(cursor, b);
  const int32_t depth = loopDepth(b);
  if (depth < 0) return;
  // The next entry itself may be the end being looked for.
  const std::vector<BlockEntry>* t = blockTable();
  const BlockEntry& e = (*t)[static_cast<size_t>(b)];
  if ((e.kind & (BLK_ENDIF | BLK_ENDSWITCH)) && e.depth == depth) {
    jumpTo(e);
    return;
  }
  search(b, depth, BLK_ENDIF | BLK_ENDSWITCH, true);
}

void SCRcmdLoop(ArgCursor* cursor) {
  int32_t count = 0;
  Instruction label{};
  const Instruction* args = SCRtwoArgs(cursor);
  if (args && SCRplainInt(args[0], count)) {
    label = args[1];
    cursor->next = 2;
  } else {
    count = 0;
    SCRreadArgs(cursor, count, label);
  }
  Cell* c = Interp.CurThreadCell;
  if (!c) return;
  if (count < 0) {
    c->loopCount = 0;
    return;
  }
  const int32_t pc = SCRfindLabelOperand(Interp.CurScriptSlot, Interp.CommandPc, label, 1);
  if (pc < 0) return;
  const int32_t key = pc * 8;
  // A label at the code start has the key 0, which also means "no loop": a finished loop
  // there starts again.
  if (key != c->loopKey || (key == 0 && c->loopCount <= 0)) {
    c->loopKey = key;
    c->loopCount = count;
  }
  if (c->loopCount > 0) --c->loopCount;
  if (c->loopCount <= 0) {
    c->loopKey = 0;
    return;
  }
  Interp.StatementPc = pc;
  Interp.StepFlags |= STEP_JUMP;
}

void (*SCRrestartClockHook)(uint32_t now) = nullptr;

void SCRcmdSkipReset(ArgCursor*) {
  if (SCRreplayGuard()) return;
  if (SCRrestartClockHook) SCRrestartClockHook(HOSTnowMs());
}

void SCRcmdFileExist(ArgCursor* cursor) {
  int32_t reg = -1, mode = 0;
  char folder[256] = {}, file[260] = {};
  SCRreadArgs(cursor, reg, mode, SCRtext(folder), SCRtext(file));
  if (SCRreplayGuard()) return;
  if (reg < 0 || reg >= REG_COUNT) return;
  char path[260];
  uint32_t where = 0;
  const int found = FILresolvePath(path, sizeof path, &where, file, folder, SCRIPT_RESOLVE_FLAGS);
  if (mode == 1) {
    REGset(reg, found ? static_cast<int32_t>(where) : 0);
  } else {
    REGset(reg, found ? 1 : 0);
  }
}
