// SLGPrmCtrl: the action table's set and get operations, the wiring and the evaluations.
#include <cstring>
#include <vector>

#include "script/command_api.h"
#include "script/register_file.h"
#include "simulation/actions.h"

namespace {

// The array reference fixes N at compile time, so the number of script arguments read is the
// length of the caller's array.
template <size_t N>
void readInts(ArgCursor* cursor, int32_t (&v)[N]) {
  for (int32_t& x : v) SCRreadArg(cursor, x);
}

// Fills N consecutive registers from first upwards: the nine values of operation 35 take first to
// first + 8.
template <size_t N>
void putInts(int32_t first, const int32_t (&v)[N]) {
  for (size_t k = 0; k < N; ++k) REGset(first + static_cast<int32_t>(k), v[k]);
}

// The capacity is taken here, from the arrays themselves, because the returned pointer no longer
// carries it. which must be 0 to 3, as textIndex gives it.
char* textField(ActionRecord& a, int which, int32_t* size) {
  char* fields[4] = {a.str0, a.str1, a.str2, a.str3};
  const int32_t sizes[4] = {sizeof a.str0, sizeof a.str1, sizeof a.str2, sizeof a.str3};
  *size = sizes[which];
  return fields[which];
}

// The set and get operations of one text share an index, which keeps both on the same field. Any
// other operation also falls to 3, so callers must pass text operations only.
int textIndex(int32_t op) {
  switch (op) {
    case 16: case 32: return 0;
    case 17: case 33: return 1;
    case 18: case 34: return 2;
    default: return 3;  // 146, 162
  }
}

// Months count as 30 days and years as 12 months, so a date becomes one comparable integer: year
// 2, month 3, day 4 gives (2 * 12 + 3) * 30 + 4 = 814.
int32_t dayOf(int32_t y, int32_t m, int32_t d) { return (y * 12 + m) * 30 + d; }

// Reads the operation's arguments before looking the action up, then overwrites one group of its
// fields. Returns 1 when written and 0 when SLGfindAction gives no index.
int32_t setOp(ArgCursor* cursor, int32_t op) {
  int32_t id = -1, key = -1;
  SCRreadArgs(cursor, id, key);
  if (op == 16 || op == 17 || op == 18 || op == 146) {
    static const int32_t kSizes[4] = {64, 256, 1024, 1024};
    int32_t size = kSizes[textIndex(op)];
    std::vector<char> buffer(size, 0);
    SCRreadArg(cursor, SCRtext(buffer.data(), size));
    const int32_t i = SLGfindAction(id, key, true);
    if (i < 0) return 0;
    // size measured the scratch buffer until here; textField replaces it with the field's own
    // size, which bounds the clear and the copy below.
    char* field = textField(Actions.table[i], textIndex(op), &size);
    std::memset(field, 0, size);
    // At most size - 1 characters go into the cleared field, so a text that is cut still ends in a
    // zero byte.
    std::strncpy(field, buffer.data(), size - 1);
    return 1;
  }
  int32_t v[8] = {};
  if (op == 19)
    for (int k = 0; k < 7; ++k) SCRreadArg(cursor, v[k]);
  else if (op == 23)
    for (int k = 0; k < 6; ++k) SCRreadArg(cursor, v[k]);
  else if (op == 25)
    for (int k = 0; k < 4; ++k) SCRreadArg(cursor, v[k]);
  else
    readInts(cursor, v);
  const int32_t i = SLGfindAction(id, key, true);
  if (i < 0) return 0;
  ActionRecord& a = Actions.table[i];
  // sizeof v covers all eight integers, so each destination needs room for eight from the address
  // given.
  auto copy8 = [&v](int32_t* dest) { std::memcpy(dest, v, sizeof v); };
  switch (op) {
    case 19:
      a.needAnyMask = v[0];
      a.actionFlags = v[1];
      a.needBits = v[2];
      a.forbidBits = v[3];
      a.slotMask = v[4];
      a.categoryBit = v[5];
      a.matchValue = v[6];
      break;
    case 20: copy8(a.extra); break;
    case 21: copy8(a.prereqActions); break;
    case 22: copy8(a.prereqFlags); break;
    case 23:
      a.fromDay = dayOf(v[0], v[1], v[2]);
      a.untilDay = dayOf(v[3], v[4], v[5]);
      break;
    case 24: copy8(a.statWeights); break;
    case 25:
      a.sumMin = v[0];
      a.rateMin = v[1];
      a.sumMax = v[2];
      a.rateMax = v[3];
      break;
    case 26: copy8(a.checkMin); break;
    // The sixteen limits are set in two halves: this operation fills entries 8 to 15 and leaves 0
    // to 7 as they were.
    case 27: copy8(a.checkMin + 8); break;
    case 28: copy8(a.checkMax); break;
    case 29: copy8(a.checkMax + 8); break;
    case 30: copy8(a.statGain); break;
    case 31: copy8(a.otherGain); break;
    default: break;
  }
  return 1;
}

// The mirror of setOp, with the target register as the first argument. A negative register or an
// action that is not found returns 0 before any register is written.
int32_t getOp(ArgCursor* cursor, int32_t op) {
  int32_t r = -1, id = -1, key = -1;
  SCRreadArgs(cursor, r, id, key);
  const int32_t i = SLGfindAction(id, key, false);
  if (i < 0 || r < 0) return 0;
  ActionRecord& a = Actions.table[i];
  auto put8 = [r](const int32_t* v) {
    for (int k = 0; k < 8; ++k) REGset(r + k, v[k]);
  };
  switch (op) {
    case 32: case 33: case 34: case 162: {
      int32_t size = 0;
      const char* text = textField(a, textIndex(op), &size);
      const size_t length = strnlen(text, size);
      // length / 4 + 1 four-byte words hold the text and a terminator: 3 characters need one word,
      // 4 need two.
      REGstoreText(r, static_cast<int32_t>(length / 4 + 1), text, length);
      break;
    }
    case 35: {
      // The id and key lead the list, so this gives nine values where operation 19 takes seven
      // after its id and key.
      const int32_t v[9] = {a.actionId, a.actionKey, a.needAnyMask, a.actionFlags, a.needBits,
                            a.forbidBits, a.slotMask, a.categoryBit, a.matchValue};
      putInts(r, v);
      break;
    }
    case 36: put8(a.extra); break;
    case 37: put8(a.prereqActions); break;
    case 38: put8(a.prereqFlags); break;
    case 39: {
      // Undoes dayOf for months below 12 and days below 30: 814 / 30 = 27, which splits into year
      // 2 and month 3, and 814 % 30 = 4.
      const int32_t v[6] = {a.fromDay / 30 / 12, (a.fromDay / 30) % 12, a.fromDay % 30,
                            a.untilDay / 30 / 12, (a.untilDay / 30) % 12, a.untilDay % 30};
      putInts(r, v);
      break;
    }
    case 40: put8(a.statWeights); break;
    case 41: {
      const int32_t v[4] = {a.sumMin, a.rateMin, a.sumMax, a.rateMax};
      putInts(r, v);
      break;
    }
    case 42: put8(a.checkMin); break;
    case 43: put8(a.checkMin + 8); break;
    case 44: put8(a.checkMax); break;
    case 45: put8(a.checkMax + 8); break;
    case 46: put8(a.statGain); break;
    case 47: put8(a.otherGain); break;
    default: return 0;
  }
  return 1;
}

// A get operation is its set operation plus 16: 19 and 35, 31 and 47, 146 and 162. A new pair has
// to be added to both tests and both switches.
bool isSetOp(int32_t op) { return (op >= 16 && op <= 31) || op == 146; }
bool isGetOp(int32_t op) { return (op >= 32 && op <= 47) || op == 162; }

int32_t run(ArgCursor* cursor, int32_t op) {
  if (isSetOp(op)) return setOp(cursor, op);
  if (isGetOp(op)) return getOp(cursor, op);
  switch (op) {
    case 0: Actions.count = 0; return 1;
    case 1:
    case 2: {
      int32_t v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
      readInts(cursor, v);
      std::memcpy(op == 1 ? Actions.wiringA : Actions.wiringB, v, sizeof v);
      return 1;
    }
    case 3: {
      int32_t row = -1, v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
      SCRreadArgs(cursor, row);
      readInts(cursor, v);
      // The row is checked only after its eight values are read; a refused row changes nothing.
      if (row < 0 || row > 7) return 0;
      std::memcpy(Actions.evalRows[row], v, sizeof v);
      return 1;
    }
    case 48: {
      int32_t row = 0, index = 0, slot = 0, m = 0, roll = 0;
      SCRreadArgs(cursor, row, index, slot, m, roll);
      // The check has to come first: it gets m by address, and the evaluation uses m as the check
      // left it, together with the mask.
      const int32_t mask = SLGcheckAction(index, slot, &m);
      SLGevaluateAction(row, index, m, mask, roll);
      return mask;
    }
    case 49: {
      int32_t row = 0, id = -1, key = -1, slot = 0, m = 0, roll = 0;
      SCRreadArgs(cursor, row, id, key, slot, m, roll);
      const int32_t index = SLGfindAction(id, key, false);
      // An unknown action has its own result, and the evaluation is not run for it.
      if (index < 0) return SLG_NO_ACTION;
      const int32_t mask = SLGcheckAction(index, slot, &m);
      SLGevaluateAction(row, index, m, mask, roll);
      return mask;
    }
    case 50:
    case 51: {
      int32_t index = -1;
      if (op == 50) {
        SCRreadArgs(cursor, index);
      } else {
        int32_t id = -1, key = -1;
        SCRreadArgs(cursor, id, key);
        index = SLGfindAction(id, key, false);
      }
      // The range test guards SLGactionDone against a script's own index in operation 50 and
      // against the -1 of a failed search in 51.
      return index >= 0 && index < Actions.count && SLGactionDone(index) ? 1 : 0;
    }
    case 64: {
      int32_t row = 0, slot = 0, m = 0, exclude = 0, roll = 0;
      SCRreadArgs(cursor, row, slot, m, exclude, roll);
      return SLGpick(row, slot, m, exclude, roll);
    }
    case 65: {
      int32_t r = -1, capacity = 0, slot = 0, m = 0, exclude = 0;
      SCRreadArgs(cursor, r, capacity, slot, m, exclude);
      return SLGlist(r, capacity, slot, m, exclude);
    }
    case 66: {
      int32_t x = -1, y = -1, id = -1, key = -1;
      SCRreadArgs(cursor, x, y, id, key);
      return SLGcost(x, y, id, key);
    }
    case 80: {
      int32_t row = -1, mask = 0;
      SCRreadArgs(cursor, row, mask);
      return SLGapplyEffects(row, static_cast<uint32_t>(mask));
    }
    default: return -1;
  }
}

}  // namespace

// Runs one operation and stores its result in the register named by wiringA[0]. The branches read
// different numbers of arguments, so the rest is skipped afterwards.
void SLGcmdPrmCtrl(ArgCursor* cursor) {
  int32_t op = -1;
  SCRreadArgs(cursor, op);
  const int32_t result = run(cursor, op);
  SCRskipRest(cursor);
  // Read after the operation, so operation 1, which replaces wiringA, already reports to the new
  // register. A register number of 0 or below means no result is stored.
  const int32_t resultReg = Actions.wiringA[0];
  if (resultReg > 0) REGset(resultReg, result);
}
