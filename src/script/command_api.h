// What a run function may use of the script core: its operands and results, the registers,
// the replay guard, the error box, the step flags, the running thread and the cell threads.
// The scheduler's own tables stay behind script/interpreter.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "script/cells.h"
#include "script/instruction.h"
#include "script/register_file.h"

// ---- Operands
// SCRreadArgs(cursor, cell, x, y, SCRtext(name)) reads the next operands in order into named
// destinations. A destination whose operand is used up keeps the value it had, so a caller's
// initial value is the operand's default; SCRskip passes over an operand.
struct ArgText {
  char* buffer;
  int32_t capacity;  // the text is cut to capacity - 1 bytes and ends with a NUL
};
template <size_t N>
ArgText SCRtext(char (&buffer)[N]) {
  return ArgText{buffer, static_cast<int32_t>(N)};
}
inline ArgText SCRtext(char* buffer, int32_t capacity) { return ArgText{buffer, capacity}; }
struct ArgSkip {};
inline constexpr ArgSkip SCRskip{};

// Any operand as an integer; SCRreadArg below takes plain numbers and registers inline.
void SCRreadArgInt(ArgCursor* cursor, int32_t& out);
inline void SCRreadArg(ArgCursor* cursor, int32_t& out) {
  if (cursor && cursor->next >= 0 && cursor->next < cursor->count) {
    const int32_t at = EvalStack.count + cursor->next;
    if (at >= 0 && at < EVAL_STACK_SIZE) {
      const Instruction& ins = EvalStack.entries[at];
      if (ins.type == OPND_INT) {
        out = ins.value;
        ++cursor->next;
        return;
      }
      if (ins.type == OPND_REG && ins.value >= 0 && ins.value < REG_COUNT) {
        out = Registers.RegisterFile[ins.value];
        ++cursor->next;
        return;
      }
    }
  }
  SCRreadArgInt(cursor, out);
}
void SCRreadArg(ArgCursor* cursor, ArgText out);
void SCRreadArg(ArgCursor* cursor, ArgSkip);
// The operand itself, unread: its type tells a register reference from a value.
inline void SCRreadArg(ArgCursor* cursor, Instruction& out) {
  if (!cursor || cursor->next >= cursor->count || cursor->next < 0) return;
  const int32_t at = EvalStack.count + cursor->next;
  if (at < 0 || at >= EVAL_STACK_SIZE) return;
  out = EvalStack.entries[at];
  ++cursor->next;
}

// The cursor is read through a local copy: its bytes could alias anything, and stores through
// the caller's pointer would make every read after them load the stack again.
template <typename... Dest>
void SCRreadArgs(ArgCursor* cursor, Dest&&... dest) {
  if (!cursor) return;
  ArgCursor local = *cursor;
  (SCRreadArg(&local, std::forward<Dest>(dest)), ...);
  *cursor = local;
}
// A plain number or an in-range register, read without the general path; false for others.
inline bool SCRplainInt(const Instruction& ins, int32_t& out) {
  if (ins.type == OPND_INT) {
    out = ins.value;
    return true;
  }
  if (ins.type == OPND_REG && static_cast<uint32_t>(ins.value) < static_cast<uint32_t>(REG_COUNT)) {
    out = Registers.RegisterFile[ins.value];
    return true;
  }
  return false;
}
// The two operands of a run function given exactly two, not read yet; null when they lie
// outside the stack. Its result replaces the first one.
inline Instruction* SCRtwoArgs(const ArgCursor* cursor) {
  const int32_t at = EvalStack.count;
  if (!cursor || cursor->next != 0 || cursor->count != 2 || at < 0 || at > EVAL_STACK_SIZE - 2) return nullptr;
  return EvalStack.entries + at;
}
// Ends a run function read through SCRtwoArgs with its integer result.
inline void SCRtwoArgsResult(ArgCursor* cursor, Instruction* args, int32_t value) {
  args[0] = Instruction{0, 0, OPND_INT, value};
  EvalStack.count = static_cast<int32_t>(args - EvalStack.entries) + 1;
  cursor->next = 2;
}
// Operands not read yet.
inline int32_t SCRargsLeft(const ArgCursor* cursor) {
  return cursor && cursor->next < cursor->count ? cursor->count - cursor->next : 0;
}
// Passes over every operand not read yet.
void SCRskipRest(ArgCursor* cursor);

// An operand's value as an integer or as text by the rules above; 0 when it gives none.
int SCRoperandInt(const Instruction& ins, int32_t* out);
int SCRoperandString(const Instruction& ins, char* buffer, int32_t capacity);

// ---- Results
inline void SCRresultInt(ArgCursor*, int32_t value) { SCRevalPush(Instruction{0, 0, OPND_INT, value}); }
void SCRresultRegRef(ArgCursor* cursor, int32_t n);
void SCRresultLocalRef(ArgCursor* cursor, int32_t n);

// ---- The replay guard: true while a history page is re-run by the running thread, when a
// command must change nothing.
bool SCRreplayGuard();

// ---- The error box of a script error that stops the story.
void SCRerrorBox(const char* text);

// ---- Step flags of the running statement
// Yield the tick and run this statement again next tick.
void SCRstepWait();
// Run this statement again at once, in the same tick.
void SCRstepRepeat();
// End the running thread after this statement.
void SCRstepEndThread();
// Yield the tick and go on with the next statement.
void SCRstepYield();

// ---- The running thread
enum : int32_t { THREAD_LOCAL_COUNT = 64 };
// Its cell (null between threads) and its id (the cell number; -1 between threads).
Cell* SCRthreadCell();
int32_t SCRthreadId();
// Local n of thread id thread (a cell number); null when either lies outside its table.
int32_t* SCRthreadLocal(int32_t thread, int32_t n);
// Thread local n of the running thread; 0 when n lies outside 0..63.
int SCRgetLocal(int32_t n, int32_t* out);
int SCRsetLocal(int32_t n, int32_t value);
// The text kept in the running thread's locals from local n on: it runs on through the
// following locals and stops at their end. False when n lies outside 0..63.
bool SCRlocalText(int32_t n, std::string& text);

// ---- Cell threads
// True when the cell's script thread is in the thread list.
bool SCRthreadRunning(int32_t cell);
// Stops the cell's thread (every thread for -1) and takes it out of the thread list.
void SCRstopThread(int32_t cell);
// Starts (or restarts) sprite cell cell's thread at a label of the running script. A missing
// label is reported and the cell is listed all the same with no program counter, and the
// scheduler passes over it. False when the cell does not exist or the list is full.
bool SCRstartThread(int32_t cell, const char* label);
// The same at a label of a script file; nothing happens when the script or the label is
// missing (reported when report is set).
bool SCRstartThreadAt(int32_t cell, const char* file, const char* label, int report);

// ---- Calls of the running thread
// Calls a label of the running script as Call does: a full stack stops the story, and a
// missing label is reported, pushes nothing and does not jump. False when no call was made.
bool SCRcallLabel(const char* label);
// Returns from the latest call as Return does.
void SCRreturnCall();
