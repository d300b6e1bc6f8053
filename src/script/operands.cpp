// Operand access: how run functions read their operands and push their results.
#include "script/operands.h"

#include <bit>
#include <cstring>

#include "host/invariant.h"
#include "script/register_file.h"
#include "script/interpreter.h"
#include "script/slots.h"

// Turns operand entries on the evaluation stack into integers, text or references for the run
// functions, and runs the statement end, grouping, indexing and reference operators. Operands lie
// just above EvalStack.count, and the cursor counts how many were read. Registers and locals are
// looked up when read, so a reference can travel as an operand until its value or target is
// needed. Locals and pool text also depend on the current thread and script slot in Interp.
EvalStackState EvalStack;

namespace {

int32_t truncFloatBits(int32_t bits) {
  const float f = std::bit_cast<float>(bits);
  // Out-of-range floats (and NaN) cannot be converted; they read as 0 rather than trapping.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return 0;
  // Fractions are cut toward zero: 2.75 gives 2 and -2.75 gives -2.
  return static_cast<int32_t>(f);
}

// The operand the cursor points at, or null when the operands are used up.
const Instruction* current(ArgCursor* cursor) {
  if (!cursor || cursor->next >= cursor->count || cursor->next < 0) return nullptr;
  TARVOSE_ASSERT(EvalStack.count >= 0 && EvalStack.count <= EVAL_STACK_SIZE);
  // The place follows the current count, so a change of EvalStack.count between two reads would
  // shift which entry is seen.
  const int32_t at = EvalStack.count + cursor->next;
  if (at < 0 || at >= EVAL_STACK_SIZE) return nullptr;
  return &EvalStack.entries[at];
}

}  // namespace

int SCRgetLocal(int32_t n, int32_t* out) {
  const int32_t id = Interp.CurThreadId;
  // Each thread id has its own row of locals; without a valid current thread the read fails and
  // out keeps its value.
  if (n < 0 || n >= THREAD_LOCAL_COUNT || id < 0 || id >= CELL_COUNT) return 0;
  *out = Interp.ThreadLocals[id][n];
  return 1;
}

int SCRsetLocal(int32_t n, int32_t value) {
  const int32_t id = Interp.CurThreadId;
  if (n < 0 || n >= THREAD_LOCAL_COUNT || id < 0 || id >= CELL_COUNT) return 0;
  Interp.ThreadLocals[id][n] = value;
  return 1;
}

int SCRoperandInt(const Instruction& ins, int32_t* out) {
  int32_t v = 0;
  switch (ins.type) {
    case OPND_INT:
      *out = ins.value;
      return 1;
    case OPND_FLOAT:
      *out = truncFloatBits(ins.value);
      return 1;
    case OPND_REG:
      if (!REGtryGet(ins.value, &v)) return 0;
      *out = v;
      return 1;
    case OPND_REG_FLOAT:
      if (!REGtryGet(ins.value, &v)) return 0;
      *out = truncFloatBits(v);
      return 1;
    case OPND_LOCAL:
      if (!SCRgetLocal(ins.value, &v)) return 0;
      *out = v;
      return 1;
    case OPND_LOCAL_FLOAT:
      if (!SCRgetLocal(ins.value, &v)) return 0;
      *out = truncFloatBits(v);
      return 1;
    default:
      return 0;
  }
}

int SCRoperandString(const Instruction& ins, char* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  int32_t reg = 0;
  switch (ins.type) {
    case OPND_STR: {
      const ScriptSlot* slot = SCRslot(Interp.CurScriptSlot);
      const char* text = slot ? slot->poolText(ins.value) : nullptr;
      if (!text) text = "";
      // strncpy writes no terminator when the text fills the space, so the last byte is set
      // separately.
      std::strncpy(buffer, text, static_cast<size_t>(capacity) - 1);
      buffer[capacity - 1] = 0;
      return 1;
    }
    case OPND_INT:
      // A number used as text names the register where the text starts: 10 reads the bytes from
      // register 10 on, not the digits.
      reg = ins.value;
      break;
    case OPND_FLOAT:
      reg = truncFloatBits(ins.value);
      break;
    case OPND_REG:
    case OPND_REG_FLOAT:
    case OPND_LOCAL:
    case OPND_LOCAL_FLOAT: {
      const Instruction plain{0, 0, static_cast<uint16_t>(ins.type), ins.value};
      if (!SCRoperandInt(plain, &reg)) return 0;
      break;
    }
    default:
      return 0;
  }
  return REGreadText(reg, buffer, static_cast<size_t>(capacity)) ? 1 : 0;
}

void SCRreadArgInt(ArgCursor* cursor, int32_t& out) {
  const Instruction* ins = current(cursor);
  if (!ins) return;
  int32_t v = 0;
  // An unreadable operand leaves the caller's preset value but is still consumed, so the later
  // operands keep their places.
  if (SCRoperandInt(*ins, &v)) out = v;
  ++cursor->next;
}

void SCRreadArg(ArgCursor* cursor, ArgText out) {
  const Instruction* ins = current(cursor);
  if (!ins) return;
  if (out.buffer) SCRoperandString(*ins, out.buffer, out.capacity);
  ++cursor->next;
}

void SCRreadArg(ArgCursor* cursor, ArgSkip) {
  if (current(cursor)) ++cursor->next;
}

void SCRskipRest(ArgCursor* cursor) {
  while (SCRargsLeft(cursor) > 0) SCRreadArg(cursor, SCRskip);
}

// Pushes the reference rather than the register's value, which lets an assignment use it as its
// target.
void SCRresultRegRef(ArgCursor*, int32_t n) { SCRevalPush(Instruction{0, 0, OPND_REG, n}); }
void SCRresultLocalRef(ArgCursor*, int32_t n) { SCRevalPush(Instruction{0, 0, OPND_LOCAL, n}); }

void SCRrunEnd(ArgCursor*) { EvalStack.count = 0; }

void SCRrunGroup(ArgCursor* cursor) {
  Instruction v{0, 0, OPND_INT, 0};
  SCRreadArgs(cursor, v);
  SCRskipRest(cursor);
  // Type and flags are passed on, so a grouped register reference is still a reference.
  SCRevalPush(Instruction{v.flags, 0, v.type, v.value});
}

void SCRrunIndex(ArgCursor* cursor) {
  int32_t a = 0, i = 0;
  SCRreadArgs(cursor, a, i);
  // Adds in unsigned so that overflow wraps; 100 and 5 give the plain integer 105, not a
  // reference.
  SCRresultInt(cursor, static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(i)));
}

void SCRrunLocalRef(ArgCursor* cursor) {
  int32_t n = 0;
  SCRreadArgs(cursor, n);
  SCRresultLocalRef(cursor, n);
}

void SCRrunRegRef(ArgCursor* cursor) {
  int32_t n = 0;
  // A register operand is read for its contents: if register 7 holds 20, the result refers to
  // register 20.
  SCRreadArgs(cursor, n);
  SCRresultRegRef(cursor, n);
}
