// Simulation actions: a table the scripts fill, the availability test, the success rate with
// its ten rolls, and the effects, all over registers the scripts wire once.
#pragma once
#include <cstdint>
#include <vector>

#include "script/instruction.h"

enum : int32_t {
  SLG_ACTIONS = 1024,
  SLG_BAD_INDEX = 0x10000000,
  SLG_NO_ACTION = static_cast<int32_t>(0x82000000u),
  SLG_VERDICT = static_cast<int32_t>(0x80000000u),
};

struct ActionRecord {
  int32_t actionId, actionKey;
  char str0[64], str1[256], str2[1024], str3[1024];
  int32_t needAnyMask, actionFlags, needBits, forbidBits, slotMask, categoryBit, matchValue;
  int32_t extra[8], prereqActions[8], prereqFlags[8], statWeights[8];
  int32_t sumMin, rateMin, sumMax, rateMax;
  int32_t fromDay, untilDay;
  int32_t checkMin[16], checkMax[16];
  int32_t statGain[8], otherGain[8];
};

struct ActionState {
  std::vector<ActionRecord> table;  // SLG_ACTIONS records once the first is set
  int32_t count = 0;
  int32_t wiringA[8] = {};  // result, state, done bits, skip bits, situation, pick, schedule, slots
  int32_t wiringB[8] = {};  // date, money, flags
  int32_t evalRows[8][8] = {};
  void reset() { *this = ActionState{}; }
};
extern ActionState Actions;

// The availability mask; category in: the caller's, out: the action's.
int32_t SLGcheckAction(int32_t index, int32_t slot, int32_t* category);
int32_t SLGevaluateAction(int32_t row, int32_t index, int32_t category, int32_t mask, int32_t roll);
int32_t SLGapplyEffects(int32_t row, uint32_t mask);
int32_t SLGpick(int32_t row, int32_t slot, int32_t category, int32_t exclude, int32_t roll);
int32_t SLGlist(int32_t reg, int32_t capacity, int32_t slot, int32_t category, int32_t exclude);
int32_t SLGcost(int32_t slotX, int32_t slotY, int32_t id, int32_t key);
// The action of (id, key), an index for an id of 0 or less; appended when asked and room is
// left. -1 for none.
int32_t SLGfindAction(int32_t id, int32_t key, bool create);

// The action's done bit in the wired done-bit registers.
bool SLGactionDone(int32_t index);

void SLGcmdPrmCtrl(ArgCursor* cursor);
