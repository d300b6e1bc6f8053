// The instruction model: 8-byte instructions, operand types and the shared evaluation stack.
#pragma once
#include <cstdint>

#include "host/invariant.h"

enum : uint8_t { INS_POOL = 0x01, INS_SOURCE = 0x08 };

enum : uint16_t {
  OPND_INT = 0x8000,
  OPND_FLOAT = 0x8001,
  OPND_STR = 0x8002,
  OPND_REG = 0x8010,
  OPND_REG_FLOAT = 0x8011,
  OPND_REG_STR = 0x8012,
  OPND_RESULT = 0x8020,
  OPND_LOCAL = 0x8110,
  OPND_LOCAL_FLOAT = 0x8111,
  OPND_LOCAL_STR = 0x8112,
};

// Stored byte for byte in compiled images: flags, argument count, type or command index, value.
// A string-pool reference keeps its pool byte offset (-1 = none) and is resolved on use against
// the script slot of the running thread.
struct Instruction {
  uint8_t flags;
  int8_t argCount;
  uint16_t type;
  int32_t value;
};
static_assert(sizeof(Instruction) == 8);

inline bool SCRisOperand(const Instruction& ins) { return (ins.type & 0x8000) != 0; }
inline int32_t SCRcommandIndex(const Instruction& ins) { return static_cast<int16_t>(ins.type); }

enum : int32_t { EVAL_STACK_SIZE = 256 };

struct EvalStackState {
  Instruction entries[EVAL_STACK_SIZE] = {};
  int32_t count = 0;
  void reset() { *this = EvalStackState{}; }
};
extern EvalStackState EvalStack;

// Appends an entry; a push onto a full stack is dropped. Inline: every operand and result is one.
inline void SCRevalPush(const Instruction& ins) {
  TARVOSE_ASSERT(EvalStack.count >= 0 && EvalStack.count <= EVAL_STACK_SIZE);
  if (EvalStack.count < 0) EvalStack.count = 0;
  if (EvalStack.count >= EVAL_STACK_SIZE) return;
  EvalStack.entries[EvalStack.count++] = ins;
}

// What a run function gets: the index of its next operand and its operand count.
struct ArgCursor {
  int8_t next;
  int8_t count;
};
