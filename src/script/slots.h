// Compiled script images ("GSX1") and the fixed and cached script slots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/instruction.h"

enum : int32_t { FIXED_SLOT_COUNT = 31, CACHED_SLOT_COUNT = 63, SCRIPT_LRU_SIZE = 64, IMAGE_HEADER_SIZE = 40 };
enum : uint32_t { SCRIPT_RESOLVE_FLAGS = 0x1010100 };
enum : int16_t { BLK_IF2 = 1, BLK_ELSE = 2, BLK_ENDIF = 4, BLK_SWITCH = 0x10, BLK_CASE = 0x20, BLK_ENDSWITCH = 0x40 };

// Label and block records keep their file layout; targets stay byte offsets into the code.
struct ScriptLabel {
  uint32_t link;
  int32_t nameOffset;
  uint32_t reserved;
  int32_t target;
};
static_assert(sizeof(ScriptLabel) == 16);

struct BlockEntry {
  int16_t depth;
  int16_t kind;
  int32_t target;
};
static_assert(sizeof(BlockEntry) == 8);

// Chained hash of names: 4096 buckets, only 0..4013 used by the hash.
struct NameHashItem {
  int32_t next;
  int32_t nameOffset;
  int32_t nameLength;
  int32_t value;
};
struct NameHash {
  std::vector<NameHashItem> items;
  std::vector<int32_t> buckets;
};

struct ScriptSlot {
  char baseName[260] = {};
  char fileName[260] = {};
  std::vector<char> pool;
  std::vector<ScriptLabel> labels;
  std::vector<BlockEntry> blocks;
  std::vector<Instruction> code;
  uint32_t imageSize = 0;
  NameHash labelHash;
  // Per instruction: the pool offset of a literal label operand and the label it resolved to.
  struct JumpTarget {
    int32_t poolOffset;
    int32_t pc;
  };
  std::vector<JumpTarget> jumpTargets;
  // Per instruction, decoded when the code is loaded: what a statement starting there runs.
  struct Step {
    int32_t operands;  // operand instructions from here to the command; STEP_BARE_END
    int16_t row;       // the command's table row; -1 when the code ends first
    int16_t count;     // the operands the command takes: its own and its left ones
    uint8_t inlined;   // SCRinlineKind of the command's run function when it was decoded
  };
  static_assert(sizeof(Step) == 12);
  // A statement end with no operand before it: all it does is empty the stack.
  static constexpr int32_t STEP_BARE_END = -1;
  std::vector<Step> steps;
  void clear() { *this = ScriptSlot{}; }
  bool isFree() const { return baseName[0] == 0; }
  // Pool text at a byte offset, or null for -1 or an offset outside the pool.
  const char* poolText(int32_t offset) const;
};

// Supplies the bytes of a compiled image by script name; 0 when there is none.
using ScriptImageReader = int (*)(const char* name, std::vector<uint8_t>& out);

struct ScriptSlotState {
  ScriptSlot FixedScriptSlots[FIXED_SLOT_COUNT + 1];
  ScriptSlot CachedScriptSlots[CACHED_SLOT_COUNT + 1];
  int32_t ScriptSlotLru[SCRIPT_LRU_SIZE] = {};
  ScriptImageReader ReadImage = nullptr;   // null: the file layer
  ScriptImageReader ReadSource = nullptr;  // script sources; null: the file layer
  void reset();
};
extern ScriptSlotState ScriptSlots;

// Slot by number (1..31 fixed, -1..-63 cached), or null.
inline ScriptSlot* SCRslot(int32_t slot) {
  if (slot >= 1 && slot <= FIXED_SLOT_COUNT) return &ScriptSlots.FixedScriptSlots[slot];
  if (slot <= -1 && slot >= -CACHED_SLOT_COUNT) return &ScriptSlots.CachedScriptSlots[-slot];
  return nullptr;
}
// Checks an image and fills the slot's tables from it; 0 (slot tables untouched) when the
// header or the contents are invalid, with fault (when given) saying what is wrong.
int SCRparseImage(ScriptSlot& slot, const uint8_t* data, size_t size, const char** fault = nullptr);
// The name hash of identifier characters, mod 4014.
uint32_t SCRhashName(const char* name, int32_t length);
int32_t SCRload(int32_t slot, const char* name);
int32_t SCRfindLoaded(int32_t slot, const char* name);
int32_t SCRclaimSlot(int32_t slot, const char* name);
int32_t SCRslotToFree(int32_t slot, const char* name);
int32_t SCRfreeSlot(int32_t slot);
// Instruction index of a label (null label: the first label or the code start); -1 when absent.
int32_t SCRfindLabel(int32_t slot, const char* label, int report);
// SCRfindLabel for the label operand of the command at pc: a literal label's target is kept
// until the slot's code is loaded again or the slot freed; a missing one is looked up each time.
int32_t SCRresolveLabelOperand(int32_t slot, int32_t pc, const Instruction& operand, int report);
// The same with the slot's record s (SCRslot(slot)) already at hand.
// The target kept for the label operand of the command at pc in s; -1 when none is kept.
inline int32_t SCRkeptLabelOperand(const ScriptSlot* s, int32_t pc, const Instruction& operand) {
  if (s && operand.type == OPND_STR && pc >= 0 && static_cast<size_t>(pc) < s->jumpTargets.size()) {
    const ScriptSlot::JumpTarget& t = s->jumpTargets[static_cast<size_t>(pc)];
    if (t.pc >= 0 && t.poolOffset == operand.value) return t.pc;
  }
  return -1;
}
inline int32_t SCRfindLabelOperand(const ScriptSlot* s, int32_t slot, int32_t pc, const Instruction& operand,
                                   int report) {
  const int32_t kept = SCRkeptLabelOperand(s, pc, operand);
  return kept >= 0 ? kept : SCRresolveLabelOperand(slot, pc, operand, report);
}
inline int32_t SCRfindLabelOperand(int32_t slot, int32_t pc, const Instruction& operand, int report) {
  return SCRfindLabelOperand(SCRslot(slot), slot, pc, operand, report);
}
// Forgets the slot's resolved label operands.
void SCRdropJumpTargets(int32_t slot);
int32_t SCRfindExtLabel(int32_t* outSlot, int32_t slot, const char* file, const char* label, int report);
// The part of a path after its last backslash.
const char* SCRbaseName(const char* path);
