// Flow commands: labels, jumps and calls.
#include "script/flow.h"

#include <cstdio>
#include <cstring>

#include "script/register_file.h"
#include "script/command_api.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/math.h"
#include "script/slots.h"
#include "script/frame_state.h"

namespace {

// Moves script threads by changing where their next statement lies, with a stack of return frames
// per listed thread. Commands read their arguments, find a label's instruction index, and then
// write Interp.StatementPc for the running thread or the cell's pc for another one; STEP_JUMP
// tells the step that the running thread has moved. Calls build the return frame first and push it
// only once the label is found, so a failed call leaves the stack as it was. Frames hold a script
// file name and a byte offset, 8 bytes to an instruction, and a return loads the script again by
// that name.
constexpr int32_t kTextSize = 260;

// A byte loop: the names copied on every jump are short.
void copyText(char* out, size_t capacity, const char* text) {
  // A null text gives an empty string. Longer text is cut to capacity - 1 characters, so the
  // result is always terminated; capacity must be at least 1.
  size_t n = 0;
  if (text)
    for (; n + 1 < capacity && text[n]; ++n) out[n] = text[n];
  out[n] = 0;
}

// A script-given name turned into a script file name: separators normalised, ".gks" appended.
void scriptFileName(char* out, const char* name) {
  // The four bytes held back are for the extension: at most 255 characters, then ".gks" and its
  // NUL, fill the 260 bytes exactly. The out buffer must therefore have kTextSize bytes.
  copyText(out, kTextSize - 4, name);
  SCRnormalizePath(out);
  std::memcpy(out + std::strlen(out), ".gks", 5);
}

// Whether copying the slot's name into the cell would leave every byte of it as it is: true
// for a jump within the script, and cheaper to see than the copy.
bool holdsName(const Cell& cell, const ScriptSlot& s) {
  static_assert(sizeof s.baseName >= sizeof cell.scriptName);
  // The last byte is tested because the slot's name may be longer than the cell's: without a NUL
  // there, equal bytes would be an unterminated name. Leftover bytes behind the NUL can make equal
  // names compare unequal, which only costs a copy.
  return cell.scriptName[sizeof cell.scriptName - 1] == 0 &&
         std::memcmp(cell.scriptName, s.baseName, sizeof cell.scriptName) == 0;
}

[[gnu::noinline]] void nameThread(Cell& cell, const ScriptSlot* s) {
  copyText(cell.scriptName, sizeof cell.scriptName, s ? s->baseName : "");
}

// A null cell is ignored. A null record empties the name, but the slot number is still stored.
void setThreadScript(Cell* cell, int32_t slot, const ScriptSlot* s) {
  if (!cell) return;
  if (!s || !holdsName(*cell, *s)) nameThread(*cell, s);
  cell->scriptSlot = slot;
}

void setThreadScript(Cell* cell, int32_t slot) { setThreadScript(cell, slot, SCRslot(slot)); }

// Answers a reference so that callers push and pop in place. The index is not checked; it comes
// from SCRcallStackOf.
int32_t& depthOf(int32_t stack) { return Interp.CallDepths[stack]; }

// A frame for the running thread's next statement in its current script.
CallFrame frameHere() {
  CallFrame f{};
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  copyText(f.name, sizeof f.name, s ? s->fileName : "");
  // NextPc counts instructions and the frame counts bytes: statement 5 is kept as 40, and
  // SCRreturnCall divides it back to 5.
  f.offset = Interp.NextPc * 8;
  return f;
}

// Local jump of the running thread in slot, whose record is s; a label that is not found
// (pc -1) drops the jump.
bool jumpHere(int32_t pc, int32_t slot, const ScriptSlot* s) {
  // Nothing has been written yet at this point, so a dropped jump lets the thread run on with its
  // next statement.
  if (pc < 0) return false;
  Interp.StatementPc = pc;
  setThreadScript(Interp.CurThreadCell, slot, s);
  Interp.StepFlags |= STEP_JUMP;
  return true;
}

bool localJump(const char* label, int report) {
  const int32_t slot = Interp.CurScriptSlot;
  return jumpHere(SCRfindLabel(slot, label, report), slot, SCRslot(slot));
}

bool operandJump(const Instruction& label) {
  const int32_t slot = Interp.CurScriptSlot;
  const ScriptSlot* s = SCRslot(slot);
  // The lookup gets the operand itself together with CommandPc, the place of the command that
  // holds it, rather than a label text.
  return jumpHere(SCRfindLabelOperand(s, slot, Interp.CommandPc, label, 1), slot, s);
}

// Spreads the remaining arguments over consecutive registers: with base 2100 the third one lands
// in 2102. The counter is 64-bit so that a base near the int32 limit cannot wrap round.
void copyArgs(ArgCursor* cursor, int32_t base) {
  // REGset stores nothing beyond register 4999.
  for (int64_t r = base; SCRargsLeft(cursor) > 0; ++r) {
    int32_t v = 0;
    SCRreadArg(cursor, v);
    // Arguments outside the register range are still read, which keeps the cursor moving and ends
    // the loop. With base -1 the first is dropped and the second goes to register 0.
    if (r >= 0 && r < REG_COUNT) REGset(static_cast<int32_t>(r), v);
  }
}

// Calls label of file (already a script file name) from the running thread: pushes the frame
// only when the label is reached.
void extCall(const char* file, const char* label) {
  // There is no check for a full stack here; callers must test stackFull first, or the push below
  // would write past the last frame.
  const int32_t stack = SCRcallStackOf(Interp.CurThreadId);
  // Taken before CurScriptSlot moves to the called script, since the frame must name the caller.
  const CallFrame frame = frameHere();
  copyText(Interp.CurScriptName, sizeof Interp.CurScriptName, file);
  int32_t slot = 0;
  const int32_t pc = SCRfindExtLabel(&slot, -1, file, label, 1);
  if (pc < 0) return;
  Interp.CallStacks[stack][depthOf(stack)++] = frame;
  setThreadScript(Interp.CurThreadCell, slot);
  Interp.CurScriptSlot = slot;
  Interp.StatementPc = pc;
  Interp.StepFlags |= STEP_JUMP;
}

bool stackFull(int32_t stack) { return depthOf(stack) >= CALLSTACK_DEPTH; }

}  // namespace

bool SCRlocalJump(const char* label, int report) { return localJump(label, report); }

void SCRsetThreadScript(Cell* cell, int32_t slot, const ScriptSlot* s) { setThreadScript(cell, slot, s); }

// A thread's stack is its position in ThreadList; a thread that is not listed uses CALLSTACK_MAIN.
int32_t SCRcallStackOf(int32_t thread) {
  for (int32_t i = 0; i < Interp.ThreadCount; ++i)
    if (Interp.ThreadList[i] == thread) return i;
  return CALLSTACK_MAIN;
}

void SCRcmdConnect(ArgCursor* cursor) {
  char file[kTextSize] = {};
  SCRreadArgs(cursor, SCRtext(file));
  char name[kTextSize];
  scriptFileName(name, file);
  copyText(Interp.CurScriptName, sizeof Interp.CurScriptName, name);
  const int32_t slot = SCRload(-1, name);
  // Slot 0 means that the script could not be loaded, here and at the other SCRload calls.
  if (!slot) return;
  SCRdropJumpTargets(slot);
  if (SCRthreadId() == CELL_MAIN_SCRIPT) {
    // Must come before localJump, which searches the current slot and would otherwise look in the
    // old script.
    Interp.CurScriptSlot = slot;
    localJump(nullptr, 1);
    return;
  }
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  if (!main) return;
  // Another thread is running, so the main script is moved through its cell; STEP_JUMP and
  // StatementPc belong to the running thread and stay untouched.
  SCRsetCellPc(*main, SCRfindLabel(slot, nullptr, 0));
  setThreadScript(main, slot);
  main->textCursor = 0;
}

void SCRcmdJump(ArgCursor* cursor) {
  Instruction label{};
  SCRreadArgs(cursor, label);
  operandJump(label);
}

void SCRcmdExtJump(ArgCursor* cursor) {
  char file[kTextSize] = {}, label[256] = {};
  SCRreadArgs(cursor, SCRtext(file), SCRtext(label));
  // SCRthreadExtJump sets the position but not STEP_JUMP, so the flag is added here, and only when
  // the target was found.
  if (SCRthreadExtJump(SCRthreadId(), file, label) >= 0) Interp.StepFlags |= STEP_JUMP;
}

void SCRcmdForceJump(ArgCursor* cursor) {
  int32_t mode = 0, slot = -1, thread = CELL_MAIN_SCRIPT, mask = 0;
  char file[kTextSize] = {}, label[256] = {};
  SCRreadArgs(cursor, mode, slot, thread, SCRtext(file), SCRtext(label), mask);
  SCRskipRest(cursor);
  // The slot defaults to -1, so a command that leaves it out does nothing.
  if (slot < 0 || slot >= FORCE_JUMP_SLOTS) return;
  ForceJumpSlot& fj = Interp.ForceJumpSlots[slot];
  // Mode 1 arms the slot, mode 0 raises the armed mask in TriggerFlags, and other modes empty the
  // slot. A slot armed with mask 0x2000000, for example, sets TRIGGER_EVENT when mode 0 names it.
  if (mode == 1) {
    fj.thread = CELL_MAIN_SCRIPT;  // forced jumps always move the main script
    fj.mask = static_cast<uint32_t>(mask);
    copyText(fj.file, sizeof fj.file, file);
    copyText(fj.label, sizeof fj.label, label);
  } else if (mode == 0) {
    Engine.TriggerFlags |= fj.mask;
  } else {
    fj = ForceJumpSlot{};
  }
}

namespace {

// A call of the running thread: a full stack stops the story; the frame is pushed only when
// the jump is taken.
template <typename Jump>
bool callThen(Jump jump) {
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (stackFull(stack)) {
    SCRerrorBox("Call stack over.\n");
    Interp.StepFlags |= STEP_FATAL;
    return false;
  }
  // Built before the jump runs, so it describes the calling statement whatever the jump changes.
  const CallFrame frame = frameHere();
  if (!jump()) return false;
  Interp.CallStacks[stack][depthOf(stack)++] = frame;
  return true;
}

}  // namespace

void SCRcmdCall(ArgCursor* cursor) {
  Instruction label{};
  SCRreadArgs(cursor, label);
  callThen([&] { return operandJump(label); });
}

bool SCRcallLabel(const char* label) {
  return callThen([&] { return localJump(label, 1); });
}

void SCRcmdExtCall(ArgCursor* cursor) {
  char file[kTextSize] = {}, label[256] = {};
  SCRreadArgs(cursor, SCRtext(file), SCRtext(label));
  // Tested here because extCall pushes without looking at the depth.
  if (stackFull(SCRcallStackOf(SCRthreadId()))) {
    SCRerrorBox("Call stack over.\n");
    Interp.StepFlags |= STEP_FATAL;
    return;
  }
  char name[kTextSize];
  scriptFileName(name, file);
  extCall(name, label);
}

void SCRcmdReturn(ArgCursor*) { SCRreturnCall(); }

void SCRreturnCall() {
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (depthOf(stack) <= 0) {
    SCRerrorBox("Call stack under.\n");
    Interp.StepFlags |= STEP_FATAL;
    return;
  }
  // Popping only lowers the depth; the entry keeps its contents, so the reference stays usable
  // below.
  const CallFrame& frame = Interp.CallStacks[stack][--depthOf(stack)];
  // The script is found by name because the frame records no slot number. If loading fails, the
  // frame is already gone and no jump is made.
  const int32_t slot = SCRload(-1, frame.name);
  if (!slot) return;
  copyText(Interp.CurScriptName, sizeof Interp.CurScriptName, frame.name);
  Interp.CurScriptSlot = slot;
  // An offset off the instruction grid leaves the code, which ends the thread.
  Interp.StatementPc = frame.offset >= 0 && frame.offset % 8 == 0 ? frame.offset / 8 : -1;
  setThreadScript(SCRthreadCell(), slot);
  Interp.StepFlags |= STEP_JUMP;
}

void SCRcmdClrRet(ArgCursor*) {
  // Empties the stacks of all threads, not just that of the running one.
  for (int32_t& d : Interp.CallDepths) d = 0;
}

void SCRcmdGetLabel(ArgCursor* cursor) {
  char label[256] = {};
  int32_t nameReg = -1, offsetReg = -1;
  SCRreadArgs(cursor, SCRtext(label), nameReg, offsetReg);
  const int32_t pc = SCRfindLabel(Interp.CurScriptSlot, label, 0);
  if (pc < 0) {
    // A missing label is reported as offset -1, and the name register keeps its old value.
    if (offsetReg >= 0) REGset(offsetReg, -1);
    return;
  }
  const ScriptSlot* s = SCRslot(Interp.CurScriptSlot);
  if (nameReg >= 0 && s) REGwriteText(nameReg, s->fileName);
  // Byte offset, the unit SCRcmdCallPush takes: instruction 5 gives 40.
  if (offsetReg >= 0) REGset(offsetReg, pc * 8);
}

void SCRcmdGetExtLabel(ArgCursor* cursor) {
  char file[kTextSize] = {}, label[256] = {};
  int32_t offsetReg = -1;
  SCRreadArgs(cursor, SCRtext(file), SCRtext(label), offsetReg);
  const int32_t pc = SCRfindExtLabel(nullptr, -1, file, label, 0);
  if (offsetReg >= 0) REGset(offsetReg, pc >= 0 ? pc * 8 : -1);
}

void SCRcmdCallSub(ArgCursor* cursor) {
  char label[256] = {};
  int32_t base = 2100;
  SCRreadArgs(cursor, SCRtext(label), base);
  // The arguments are stored before the stack and the label are checked, so the registers change
  // even when the call is refused.
  copyArgs(cursor, base);
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (stackFull(stack)) {
    SCRdebugLog(0, 0, "CallSub of label \"%s\" refused in script \"%s\": the call stack is full", label,
                Interp.CurScriptName);
    // Unlike SCRcmdCall, a full stack does not set STEP_FATAL; the script goes on behind the
    // command.
    return;
  }
  const CallFrame frame = frameHere();
  if (localJump(label, 1)) Interp.CallStacks[stack][depthOf(stack)++] = frame;
}

void SCRcmdExtCallSub(ArgCursor* cursor) {
  char file[kTextSize] = {}, label[256] = {};
  int32_t base = 2100;
  SCRreadArgs(cursor, SCRtext(file), SCRtext(label), base);
  copyArgs(cursor, base);
  if (stackFull(SCRcallStackOf(SCRthreadId()))) {
    SCRdebugLog(0, 0, "ExtCallSub of label \"%s\" refused in script \"%s\": the call stack is full", label,
                Interp.CurScriptName);
    return;
  }
  char name[kTextSize];
  scriptFileName(name, file);
  extCall(name, label);
}

void SCRcmdCallPop(ArgCursor* cursor) {
  int32_t count = 1, depthReg = -1, nameReg = -1, offsetReg = -1;
  SCRreadArgs(cursor, count, depthReg, nameReg, offsetReg);
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  int32_t& depth = depthOf(stack);
  int32_t frame = -1;
  // A positive count pops and reports the oldest frame popped: depth 5 and count 2 leave depth 3
  // and report frame 3. A negative count only looks: depth 5 and -2 report frame 3 and keep depth
  // 5. Both stop at 0, and a count of 0 reports just the depth.
  if (count > 0) {
    depth = depth - count < 0 ? 0 : depth - count;
    frame = depth;
  } else if (count < 0) {
    frame = depth + count < 0 ? 0 : depth + count;
  }
  if (depthReg >= 0) REGset(depthReg, depth);
  if (frame < 0 || frame >= CALLSTACK_DEPTH) return;
  const CallFrame& f = Interp.CallStacks[stack][frame];
  if (nameReg >= 0) REGwriteText(nameReg, f.name);
  if (offsetReg >= 0) REGset(offsetReg, f.offset);
}

void SCRcmdCallPush(ArgCursor* cursor) {
  char file[kTextSize] = {};
  int32_t offset = 0;
  SCRreadArgs(cursor, SCRtext(file), offset);
  char name[kTextSize];
  scriptFileName(name, file);
  const int32_t slot = SCRload(-1, name);
  if (!slot) return;
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (stackFull(stack)) return;
  CallFrame& f = Interp.CallStacks[stack][depthOf(stack)++];
  copyText(f.name, sizeof f.name, SCRslot(slot)->fileName);
  // A byte offset, stored unchecked; SCRreturnCall tests its sign and alignment when the frame is
  // used.
  f.offset = offset;
}

void SCRcmdReserveJump(ArgCursor* cursor) {
  int32_t kind = 0, thread = -1;
  char file[kTextSize] = {}, label[256] = {};
  SCRreadArgs(cursor, kind, thread, SCRtext(file), SCRtext(label));
  if (kind == 0) {
    // For clearing, -2 means the reservations of all threads and -1 the main script's; other
    // values name one thread.
    if (thread == -2) {
      for (ReserveJumpSlot& r : Interp.ReserveJumpSlots) r = ReserveJumpSlot{};
      return;
    }
    if (thread == -1) thread = CELL_MAIN_SCRIPT;
    for (ReserveJumpSlot& r : Interp.ReserveJumpSlots)
      if (r.kind != 0 && r.thread == thread) r = ReserveJumpSlot{};
    return;
  }
  if (kind != 1 && kind != 2) return;
  if (thread == -1) thread = CELL_MAIN_SCRIPT;
  // An entry of the same thread is reused before a free one is taken, so a thread holds one
  // reservation and a new one replaces it. Kind 0 marks a free entry; with none left the request
  // is dropped.
  ReserveJumpSlot* use = nullptr;
  for (ReserveJumpSlot& r : Interp.ReserveJumpSlots)
    if (r.kind != 0 && r.thread == thread) {
      use = &r;
      break;
    }
  if (!use)
    for (ReserveJumpSlot& r : Interp.ReserveJumpSlots)
      if (r.kind == 0) {
        use = &r;
        break;
      }
  if (!use) return;
  use->kind = kind;
  use->thread = thread;
  // An empty file name means the script that is current now, so its name is fixed at this moment
  // and not when the jump is made.
  copyText(use->file, sizeof use->file, file[0] ? file : Interp.CurScriptName);
  copyText(use->label, sizeof use->label, label);
}

int32_t SCRthreadExtJump(int32_t thread, const char* file, const char* label) {
  Cell* cell = SCRcell(thread);
  if (!cell || !file) return -1;
  // Load and look up first: a jump that has no target is dropped and the thread stays as it was.
  const int32_t slot = SCRload(-1, file);
  if (!slot) {
    SCRerrorBox("ExtLabel file not found.\n");
    return -1;
  }
  const int32_t pc = SCRfindLabel(slot, label, 1);
  if (pc < 0) return -1;
  // The thread starts afresh: its other state, such as a running wait, is cleared with the cell.
  // The file text must not lie in this cell, as it is read again below; the call stack is not
  // touched.
  std::memset(static_cast<void*>(cell), 0, sizeof *cell);
  copyText(cell->scriptName, sizeof cell->scriptName, file);
  cell->scriptSlot = slot;
  SCRsetCellPc(*cell, pc);
  // The running thread's position lives in Interp, so the cell alone would not move it. The caller
  // has to set STEP_JUMP.
  if (thread == Interp.CurThreadId) {
    copyText(Interp.CurScriptName, sizeof Interp.CurScriptName, file);
    Interp.CurScriptSlot = slot;
    Interp.StatementPc = pc;
  }
  return pc;
}

void SCRextScriptName(char* out, const char* file) {
  // The extension is the part from the last "." behind any ":" or "\".
  char bare[kTextSize];
  copyText(bare, sizeof bare, file);
  char* dot = std::strrchr(bare, '.');
  const char* sep = std::strrchr(bare, '\\');
  const char* colon = std::strrchr(bare, ':');
  // Only a dot in the last path part counts: "ev\a.txt" becomes "ev\a.gks", while the dot in
  // "v1.2\a" stays and gives "v1.2\a.gks".
  if (dot && (!sep || dot > sep) && (!colon || dot > colon)) *dot = 0;
  scriptFileName(out, bare);
}

// Answers the target's instruction index, or -1 when nothing was called. In contrast to
// SCRthreadExtJump the cell is kept, so a wait in progress survives. STEP_JUMP is left to the
// caller.
int32_t SCRthreadExtCall(int32_t thread, const char* file, const char* label) {
  Cell* cell = SCRcell(thread);
  if (!cell || !file) return -1;
  const int32_t stack = SCRcallStackOf(thread);
  if (stackFull(stack)) return -1;
  const bool running = thread == Interp.CurThreadId;
  CallFrame frame{};
  const ScriptSlot* from = SCRslot(running ? Interp.CurScriptSlot : cell->scriptSlot);
  copyText(frame.name, sizeof frame.name, from ? from->fileName : "");
  // The running thread returns to the statement after this one; another thread returns to the
  // position held in its cell.
  frame.offset = (running ? Interp.NextPc : SCRcellPc(*cell)) * 8;

  char name[kTextSize];
  SCRextScriptName(name, file);
  if (running) copyText(Interp.CurScriptName, sizeof Interp.CurScriptName, name);
  int32_t slot = 0;
  const int32_t pc = SCRfindExtLabel(&slot, -1, name, label, 1);
  if (pc < 0) return -1;
  Interp.CallStacks[stack][depthOf(stack)++] = frame;
  setThreadScript(cell, slot);
  if (running) {
    Interp.StatementPc = pc;
    Interp.CurScriptSlot = slot;
  } else {
    SCRsetCellPc(*cell, pc);
  }
  return pc;
}

void SCRcmdWait(ArgCursor* cursor) {
  int32_t n = 0;
  SCRreadArgs(cursor, n);
  if (SCRreplayGuard()) return;
  Cell* c = SCRthreadCell();
  if (!c) return;
  // A negative count cancels a wait in progress; 0 starts none.
  if (n < 0) {
    c->waitMs = 0;
    return;
  }
  // A wait in progress is recognised by waitMs above 0, so running the command again counts down
  // instead of starting over. With n = 3 and a 16 ms period, successive runs leave 48, 32, 16 and
  // 0: three waits, then the script goes on.
  if (c->waitMs > 0) {
    c->waitMs -= Frame.FramePeriodMs;
  } else {
    // The product is taken in 64 bits and capped, since a large count would overflow into a
    // negative time and end the wait at once.
    const int64_t ms = int64_t(n) * Frame.FramePeriodMs;
    c->waitMs = ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
  }
  if (c->waitMs > 0) SCRstepWait();
}
