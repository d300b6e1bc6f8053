/*
 * Runs a table of actions over script registers: it tests which are available, works out a success
 * rate with ten rolls, and applies gains and losses. The wiring arrays and evalRows hold register
 * numbers, not values, so inputs and results pass through registers. SLGpick and SLGlist walk the
 * table with SLGcheckAction, and SLGpick hands its choice to SLGevaluateAction, which fills the
 * row's result registers. SLGapplyEffects reads the index, category and rolls back from those
 * registers, so a row must be evaluated before its effects are applied.
 */
#include "simulation/actions.h"

#include <cmath>
#include <cstring>

#include "host/saturate.h"
#include "script/command_api.h"
#include "script/math.h"
#include "script/register_file.h"

ActionState Actions;

namespace {

// The A_ names index wiringA and the B_ names wiringB, which is why the count starts again at 0.
enum : int32_t {
  A_RESULT = 0, A_STATE, A_DONE, A_SKIP, A_SITUATION, A_PICK, A_SCHEDULE, A_SLOTS,
  B_DATE = 0, B_MONEY, B_FLAGS,
};

// A wired register: 0 or less is unwired, reading 0 and taking no writes.
int32_t reg(int64_t x) { return x > 0 && x < REG_COUNT ? Registers.RegisterFile[x] : 0; }
// Adding an offset to an unwired base of 0 gives a valid register number, so code that writes at
// base plus offset must test the base first. Values too large for 32 bits are stored as the
// nearest limit.
void setReg(int64_t x, int64_t v) {
  if (x > 0 && x < REG_COUNT) Registers.RegisterFile[x] = HOSTsat32(v);
}

ActionRecord* action(int32_t index) {
  return index >= 0 && index < Actions.count ? &Actions.table[index] : nullptr;
}

// Bits run on through consecutive registers, 32 to each: bit 37 is bit 5 of base + 1.
bool bitIn(int32_t base, int64_t n) {
  if (base <= 0 || n < 0) return false;
  return (static_cast<uint32_t>(reg(base + n / 32)) >> (n % 32)) & 1;
}
void setBitIn(int32_t base, int64_t n) {
  if (base <= 0 || n < 0) return;
  const int64_t r = base + n / 32;
  // The cast to int32_t matters for bit 31: passed on as a positive 64-bit number, 0x80000000
  // would be saturated to 0x7FFFFFFF by setReg.
  setReg(r, static_cast<int32_t>(static_cast<uint32_t>(reg(r)) | (1u << (n % 32))));
}


// Counts 30 days to a month and 12 months to a year: registers holding 1, 2 and 5 give (12 + 2) *
// 30 + 5 = 425.
int32_t dayNumber() {
  const int32_t d = Actions.wiringB[B_DATE];
  return (reg(d) * 12 + reg(int64_t(d) + 1)) * 30 + reg(int64_t(d) + 2);
}

// A weight of 10000 counts a stat in full. Each term is cut to a whole number before adding, so
// two stats of 3 at weight 5000 give 1 + 1 = 2, not 3.
int32_t weightedSum(const ActionRecord& a, int32_t s) {
  int64_t sum = 0;
  for (int k = 0; k < 8; ++k) sum += int64_t(reg(int64_t(s) + k)) * a.statWeights[k] / 10000;
  return HOSTsat32(sum);
}

// Ignores the key: when several records share an id, the first in table order stands for them all.
int32_t firstAction(int32_t id) {
  for (int32_t i = 0; i < Actions.count; ++i)
    if (Actions.table[i].actionId == id) return i;
  return -1;
}

// The sign of the first entry sets the mode, and a 0 ends the list. {5, 7, 0} needs both actions
// done, {-5, -7, 0} needs either one. An id that is not in the table counts as not done.
bool prereqActionsFail(const ActionRecord& a) {
  const int32_t first = a.prereqActions[0];
  if (first == 0) return false;
  bool any = false;
  for (int k = 0; k < 8 && a.prereqActions[k] != 0; ++k) {
    const int32_t id = first > 0 ? a.prereqActions[k] : -a.prereqActions[k];
    const int32_t i = firstAction(id);
    const bool isDone = i >= 0 && SLGactionDone(i);
    if (first > 0 && !isDone) return true;
    any |= isDone;
  }
  return first < 0 && !any;
}

// Follows the same sign rule as prereqActionsFail. Flags are numbered from 1, so flag 1 is bit 0
// of the first flag register and flag 33 is bit 0 of the next.
bool prereqFlagsFail(const ActionRecord& a) {
  const int32_t first = a.prereqFlags[0];
  if (first == 0) return false;
  bool any = false;
  for (int k = 0; k < 8 && a.prereqFlags[k] != 0; ++k) {
    const int64_t flag = first > 0 ? a.prereqFlags[k] : -int64_t(a.prereqFlags[k]);
    const bool set = flag > 0 && bitIn(Actions.wiringB[B_FLAGS], flag - 1);
    if (first > 0 && !set) return true;
    any |= set;
  }
  return first < 0 && !any;
}

// Supplies the value for each of the 16 range checks. Checks 0 to 12 read row 2's registers, while
// the gauges at 13 and 14 come from the base s of the action's own category. With its flag set, a
// gauge is given as the shortfall in ten-thousandths: a maximum of 4000 and a gauge of 3000 give
// 2500.
int64_t checkValue(const ActionRecord& a, int c, int32_t s) {
  const int32_t s2 = Actions.evalRows[2][1], t = Actions.evalRows[2][2], u = Actions.evalRows[2][3];
  if (c < 8) return reg(int64_t(s2) + c);
  if (c == 8) return reg(int64_t(t) + (a.actionFlags & 0x8 ? 4 : 0));
  if (c <= 12) return reg(int64_t(u) + c - 9);
  if (c == 13 || c == 14) {
    const int64_t max = reg(int64_t(s) + (c == 13 ? 1 : 3));
    const int64_t gauge = reg(int64_t(s) + (c == 13 ? 8 : 9));
    if (!(a.actionFlags & (c == 13 ? 0x1 : 0x2))) return gauge;
    return max <= 0 ? 10000 : (max - gauge) * 10000 / max;
  }
  const int64_t money = reg(Actions.wiringB[B_MONEY]);
  if (!(a.actionFlags & 0x4)) return money;
  const int32_t list = Actions.wiringA[A_SCHEDULE];
  int64_t unpaid = 0;
  for (int k = 0; k < 32; ++k) {
    const ActionRecord* e = action(list > 0 ? reg(int64_t(list) + k) : 0);
    // Each entry is held against the full money, not a running total. A gain of -50 costs 500, so
    // it counts at 499 and not at 500.
    if (e && e->otherGain[7] < 0 && money + int64_t(e->otherGain[7]) * 10 < 0) ++unpaid;
  }
  return unpaid;
}

// One gauge term of the rate: above three quarters of the maximum it adds, below it takes.
int64_t gaugeTerm(int32_t maxValue, int32_t value) {
  const float g = static_cast<float>(maxValue);
  if (g == 0) return 0;
  const long double G = g, H = value;
  // The cube keeps the effect small near three quarters and steep at the ends: +1500 at the
  // maximum, -6000 at 0. With a maximum of 10000, a value of 8750 gives 187 and 3750 gives -750.
  if (H >= 0.75L * G) {
    const long double x = (H - 0.75L * G) / (0.25L * G);
    return static_cast<int64_t>(std::trunc(x * x * x * 1500.0L));
  }
  const long double x = (0.75L * G - H) / (0.75L * G);
  return -static_cast<int64_t>(std::trunc(x * x * x * 6000.0L));
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

struct EffectContext {
  // q is the number of successful rolls out of ten and s their score, from 0 to 50.
  int64_t q, s;
  bool helpBase;  // the help conditions other than the score
  bool help;
};

// A gain pays v for each successful roll and a quarter of v, rounded up, for each failed one, or
// half with help. For v = 7 and q = 6 that is 42 + 4 * 2 = 50, or 42 + 4 * 4 = 58 with help. A
// loss costs 10 * v whatever the rolls were.
int64_t standardAmount(const EffectContext& e, int64_t v) {
  if (v < 0) return 10 * v;
  const int64_t f = e.help ? (v + 1) / 2 : (v + 3) / 4;
  return v * e.q + f * (10 - e.q);
}

// In thousandths the sign turns round, in line with the shortfall checkValue reads under the same
// flags: v = 250 with a maximum of 4000 takes 1000 off the gauge. Otherwise, under helpBase, a
// loss is halved at a score of 40 or more and doubled at 10 or less: v = -5 costs 20, 100, or 50
// in between.
int64_t gaugeAmount(const EffectContext& e, int64_t v, bool thousandths, int64_t max) {
  if (thousandths) return v < 0 ? (9999 - 10 * v * max) / 10000 : -(10 * v * max) / 10000;
  if (v > 0) return standardAmount(e, v);
  if (!e.helpBase) return 10 * v;
  return e.s >= 40 ? (v / 2) * 10 : e.s <= 10 ? 20 * v : 10 * v;
}

}  // namespace

// The bit number is the table index, so saved done bits fit only while the actions are added in
// the same order.
bool SLGactionDone(int32_t index) { return bitIn(Actions.wiringA[A_DONE], index); }

int32_t SLGfindAction(int32_t id, int32_t key, bool create) {
  if (key < 0) return -1;
  if (id <= 0) return key < Actions.count ? key : -1;
  for (int32_t i = 0; i < Actions.count; ++i)
    if (Actions.table[i].actionId == id && Actions.table[i].actionKey == key) return i;
  if (!create || Actions.count >= SLG_ACTIONS) return -1;
  // The table gets its full size at once, so adding later records does not move those already
  // there.
  if (Actions.table.empty()) Actions.table.assign(SLG_ACTIONS, ActionRecord{});
  ActionRecord& a = Actions.table[Actions.count];
  a.actionId = id;
  a.actionKey = key;
  return Actions.count++;
}

// Returns one bit for each kind of failed test and keeps testing after a failure, so a caller can
// choose which failures matter. The category is written back before most tests, so it is valid for
// a failing action too, but not for a bad index.
int32_t SLGcheckAction(int32_t index, int32_t slot, int32_t* category) {
  const ActionRecord* ap = action(index);
  if (!ap) return SLG_BAD_INDEX;
  const ActionRecord& a = *ap;
  const int32_t* A = Actions.wiringA;
  uint32_t mask = 0;
  const int32_t incoming = category ? *category : 0;
  const uint32_t state = static_cast<uint32_t>(reg(A[A_STATE]));
  const uint32_t need = static_cast<uint32_t>(a.needBits);
  // A needAnyMask of 0 fails in every situation. For needBits, flag 0x10000000 changes the rule
  // from all bits to any one of them.
  if (!(static_cast<uint32_t>(a.needAnyMask) & static_cast<uint32_t>(reg(A[A_SITUATION])))) mask |= 0x1;
  if (a.actionFlags & 0x10000000 ? !(need & state) : (need & state) != need) mask |= 0x2;
  if (static_cast<uint32_t>(a.forbidBits) & state) mask |= 0x4;
  if (A[A_DONE] > 0 && SLGactionDone(index) && !(a.actionFlags & 0x400)) mask |= 0x8;
  if (incoming > 0 && (slot < 1 || slot > 32 || !((static_cast<uint32_t>(a.slotMask) >> (slot - 1)) & 1))) mask |= 0x10;
  int32_t m = incoming >= 0 && incoming <= 7 ? incoming : 0;
  for (int k = 0; k < 7; ++k)
    if (a.categoryBit == (1 << k)) m = k + 1;
  if (category) *category = m;
  // Field 6 of a result row is the matchValue that SLGevaluateAction wrote, so the pair tests
  // below depend on rows 1 and 2 having been evaluated earlier.
  const int32_t w1 = Actions.evalRows[1][0], w2 = Actions.evalRows[2][0];
  const int32_t p1 = reg(int64_t(w1) + 6), p2 = reg(int64_t(w2) + 6);
  bool pairFail = false, paired = true;
  int32_t c = 0;
  if (a.actionFlags & 0x10000) {
    pairFail = !(p1 > 0 && p2 > 0 && p1 == p2);
    c = p1;
  } else if (a.actionFlags & 0x20000) {
    pairFail = !(p2 > 0 && p1 != p2);
    c = p2;
  } else if (a.actionFlags & 0x40000) {
    pairFail = !(p1 > 0 && p1 != p2);
    c = p1;
  } else {
    paired = false;
  }
  if (paired && a.matchValue > 0 && a.matchValue != c) pairFail = true;
  if (pairFail) mask |= 0x20;
  if (prereqActionsFail(a)) mask |= 0x40;
  if (prereqFlagsFail(a)) mask |= 0x80;
  const int32_t today = dayNumber();
  // untilDay is the first day on which the action is no longer available: from 10 until 12 allows
  // days 10 and 11.
  if (today < a.fromDay || today >= a.untilDay) mask |= 0x100;
  const int32_t e = (reg(int64_t(w2) + 9) >> 4) & 0xFF;
  struct Partner {
    int32_t flag, w;
    bool high;
  };
  for (const Partner& p : {Partner{0x100000, w2, true}, Partner{0x200000, w2, false}, Partner{0x400000, w1, true},
                           Partner{0x800000, w1, false}}) {
    if (!(a.actionFlags & p.flag)) continue;
    const bool ok = reg(int64_t(p.w) + 2) != 0 && reg(int64_t(p.w) + 7) >= 0 && (p.high ? e >= 40 : e <= 10);
    if (!ok) mask |= 0x1000;
    break;
  }
  const int32_t s = Actions.evalRows[m][1];
  // A limit of 0 means no limit. The failure bits run from 0x8000 for check 0 to 0x40000000 for
  // check 15, just below the verdict bit.
  for (int k = 0; k < 16; ++k) {
    const int64_t v = checkValue(a, k, s);
    if ((a.checkMin[k] != 0 && v < a.checkMin[k]) || (a.checkMax[k] != 0 && v > a.checkMax[k])) mask |= 0x8000u << k;
  }
  if (a.sumMin != a.sumMax) {
    const int32_t sum = weightedSum(a, s);
    if (sum < a.sumMin || sum > a.sumMax) mask |= 0x200;
  }
  // The top bit normally marks an action that failed something. With SLG_VERDICT in its flags it
  // marks one that passed everything, so excluding on that bit alone leaves such an action in
  // exactly when a test fails.
  if (a.actionFlags & SLG_VERDICT) {
    if (!mask) mask |= 0x80000000u;
  } else if (mask) {
    mask |= 0x80000000u;
  }
  return static_cast<int32_t>(mask);
}

int32_t SLGevaluateAction(int32_t row, int32_t index, int32_t m, int32_t mask, int32_t roll) {
  const ActionRecord* ap = action(index);
  if (row < 0 || row > 7 || !ap || m < 0 || m > 7) return 0;
  const ActionRecord& a = *ap;
  const int32_t w = Actions.evalRows[row][0];
  auto out = [w](int k, int64_t v) {
    if (w > 0) setReg(int64_t(w) + k, v);
  };
  out(0, index);
  out(1, mask);
  out(2, a.actionFlags & 0x100 ? a.actionId : -int64_t(a.actionId));
  out(3, a.actionKey);
  out(4, a.actionFlags);
  out(5, m);
  out(6, a.matchValue);
  // Equal sums mean the action has no rate; returning here also avoids a division by zero below.
  // Readers of the row recognise the case by the -1 in field 7.
  if (a.sumMin == a.sumMax) {
    for (int k = 7; k <= 9; ++k) out(k, -1);
    return 1;
  }
  const int32_t s = Actions.evalRows[m][1], s2 = Actions.evalRows[2][1];
  // The sum is mapped linearly: with sums from 2000 to 6000, rates from 3000 to 9000 and a sum of
  // 4000, the rate is 2000 + 6000 * 2000 / 4000 = 5000.
  const int64_t sum = weightedSum(a, s);
  out(7, sum);
  // The offset is sumMin, not rateMin: the games are balanced against it.
  int64_t rate = a.sumMin + (int64_t(a.rateMax) - a.rateMin) * (sum - a.sumMin) / (int64_t(a.sumMax) - a.sumMin);
  if (m == 1 || m == 2) rate += gaugeTerm(reg(int64_t(s) + 1), reg(int64_t(s) + 8));
  if (m == 2) rate += gaugeTerm(reg(int64_t(s2) + 3), reg(int64_t(s2) + 9));
  const int32_t flagsReg = Actions.wiringB[B_FLAGS];
  if (flagsReg > 0 && m == 2) {
    const uint32_t f = static_cast<uint32_t>(reg(flagsReg));
    const int32_t dateReg = Actions.wiringB[B_DATE];
    const int32_t today = dayNumber();
    const int32_t p1 = reg(int64_t(Actions.evalRows[1][0]) + 6), p2 = reg(int64_t(Actions.evalRows[2][0]) + 6);
    const struct {
      bool on;
      int32_t bonus;
    } bonuses[] = {{(f & 0x10000) && today < 360, 1000},
                   {(f & 0x20000) && dateReg > 0 && today >= 360, 1000},
                   {(f & 0x40000) && p1 != p2, 2500},
                   {(f & 0x80000) && p1 == p2, 4000}};
    // The cap applies only after a bonus. With a rateMax of 9000, 8500 plus 1000 becomes 9000, but
    // a rate that the gauge terms alone lifted above rateMax stays there.
    for (const auto& b : bonuses) {
      if (!b.on) continue;
      rate += b.bonus;
      if (rate > a.rateMax) rate = a.rateMax;
    }
  }
  out(8, rate);
  // Without a roll, field 9 keeps what it held before.
  if (roll) {
    static const int32_t kScore[4] = {0, 1, 4, 5};
    uint32_t successes = 0, score = 0, outcomes = 0;
    for (int i = 0; i < 10; ++i) {
      uint32_t h;
      if (int64_t(MTHrandom(10000)) < rate) {
        ++successes;
        h = MTHrandom(2) + 2;
      } else {
        h = MTHrandom(2);
      }
      score += kScore[h];
      // Packs the rolls into one word: successes in bits 0 to 3, score in bits 4 to 11, then two
      // bits for each roll, the last at bit 30. Seven successes with a score of 30 give 0x1E7 in
      // the low 12 bits.
      outcomes |= h << (12 + 2 * i);
    }
    out(9, static_cast<int32_t>(successes | score << 4 | outcomes));
  }
  return 1;
}

// Here mask selects the parts to apply; its bits do not have the meanings SLGcheckAction gives
// them.
int32_t SLGapplyEffects(int32_t row, uint32_t mask) {
  if (row < 0 || row > 7) return -1;
  const int32_t w = Actions.evalRows[row][0];
  const ActionRecord* ap = w > 0 ? action(reg(w)) : nullptr;
  const int32_t m = reg(int64_t(w) + 5);
  if (!ap || m < 0 || m > 7) return -1;
  const ActionRecord& a = *ap;
  const int32_t index = reg(w);
  const int32_t s = Actions.evalRows[m][1], s2 = Actions.evalRows[2][1];
  const int32_t t = Actions.evalRows[2][2], u = Actions.evalRows[2][3];
  const int32_t w2 = Actions.evalRows[2][0];
  const int32_t flagsReg = Actions.wiringB[B_FLAGS];
  const uint32_t f = static_cast<uint32_t>(reg(flagsReg));
  // Without the top bit of mask the rolls are ignored, and gains count as ten successes out of
  // ten.
  EffectContext e{10, 50, false, false};
  if (mask & 0x80000000u) {
    e.q = reg(int64_t(w) + 9) & 0xF;
    e.s = (reg(int64_t(w) + 9) >> 4) & 0xFF;
  }
  e.helpBase = (a.extra[2] & 3) && w2 > 0 && reg(int64_t(w2) + 2) != 0 && reg(int64_t(w2) + 7) >= 0;
  e.help = e.helpBase && e.s <= 10;
  static const uint32_t kGuard[8] = {0x100, 0x100, 0x200, 0x200, 0x400, 0x800, 0x200, 0x800};
  for (int k = 0; k < 8; ++k) {
    const int64_t v = a.statGain[k];
    if (!(mask & (1u << k)) || v == 0 || s2 <= 0) continue;
    int64_t amount = standardAmount(e, v);
    // A set guard flag cancels the loss of the stats it covers; gains still go through.
    if (amount < 0 && flagsReg > 0 && (f & kGuard[k])) amount = 0;
    const int64_t old = reg(int64_t(s2) + k);
    const int64_t now = clampTo(old + amount, 1, 10000);
    setReg(int64_t(s2) + k, now);
    // Stats 1 and 3 are the maxima of the gauges at offsets 8 and 9, and the gauge keeps its
    // proportion: raising a maximum from 4000 to 5000 takes a gauge of 2000 to 2500. The same two
    // mask bits select the gauge gains further down, which therefore work on the rescaled gauge.
    const bool rescale = (k == 1 && (mask & 0x2000)) || (k == 3 && (mask & 0x4000));
    if (rescale) {
      const int64_t g = int64_t(s2) + (k == 1 ? 8 : 9);
      // A maximum that was 0 gives no ratio: the gauge only keeps within the new maximum.
      const int64_t gauge = old != 0 ? reg(g) * (old + amount) / old : reg(g);
      setReg(g, clampTo(gauge, 0, now));
    }
  }
  if ((mask & 0x100) && a.otherGain[0] != 0 && t > 0) {
    const int64_t v = a.otherGain[0];
    setReg(t, clampTo(reg(t) + (v > 0 ? v * e.q : 10 * v), 0, 10000));
  }
  for (int k = 1; k <= 4; ++k) {
    const int64_t v = a.otherGain[k];
    if (!(mask & (0x100u << k)) || v == 0 || u <= 0) continue;
    const int64_t r = int64_t(u) + k - 1;
    setReg(r, clampTo(reg(r) + standardAmount(e, v), 0, 10000));
  }
  for (int k = 0; k < 2; ++k) {
    const int64_t v = a.otherGain[5 + k];
    if (!(mask & (0x2000u << k)) || v == 0 || s <= 0) continue;
    // Read after the stat loop, so a maximum raised in this same call already counts as the limit.
    const int64_t max = reg(int64_t(s) + (k == 0 ? 1 : 3));
    const int64_t r = int64_t(s) + 8 + k;
    const int64_t amount = gaugeAmount(e, v, a.actionFlags & (k == 0 ? 0x1 : 0x2), max);
    setReg(r, clampTo(reg(r) + amount, 0, max < 0 ? 0 : max));
  }
  const int32_t money = Actions.wiringB[B_MONEY];
  if ((mask & 0x8000) && a.otherGain[7] != 0 && money > 0 && !(a.actionFlags & 0x4)) {
    const int64_t v = a.otherGain[7];
    setReg(money, clampTo(reg(money) + (v > 0 ? v * e.q : 10 * v), 0, 999999));
  }
  const int32_t* A = Actions.wiringA;
  if (mask & 0x10000) setBitIn(A[A_DONE], index);
  if (mask & 0x20000) setBitIn(A[A_SKIP], index);
  if (mask & 0x40000) setReg(A[A_STATE], reg(A[A_STATE]) | reg(A[A_SITUATION]));
  if (mask & 0x80000) setReg(A[A_STATE], reg(A[A_STATE]) | static_cast<int32_t>(mask & 0x7F000000u));
  return -1;
}

// Counts the actions that pass exclude, and a skipped one still takes up a position. If 4, 6 and 9
// pass and 6 is skipped, a wanted position of 0 picks 4, 2 picks 9 and 1 picks nothing.
int32_t SLGpick(int32_t row, int32_t slot, int32_t category, int32_t exclude, int32_t roll) {
  int32_t position = 0;
  const int32_t wanted = reg(Actions.wiringA[A_PICK]);
  for (int32_t i = 0; i < Actions.count; ++i) {
    int32_t m = category;
    const int32_t mask = SLGcheckAction(i, slot, &m);
    if (mask & exclude) continue;
    if (bitIn(Actions.wiringA[A_SKIP], i)) {
      ++position;
      continue;
    }
    if (position == wanted) {
      SLGevaluateAction(row, i, m, mask, roll);
      return 1;
    }
    ++position;
  }
  return 0;
}

// Returns the full number of matches even when they do not fit: five matches with a capacity of 3
// store three indices and return 5.
int32_t SLGlist(int32_t first, int32_t capacity, int32_t slot, int32_t category, int32_t exclude) {
  int32_t n = 0;
  for (int32_t i = 0; i < Actions.count; ++i) {
    int32_t m = category;
    if (SLGcheckAction(i, slot, &m) & exclude) continue;
    if (n < capacity) REGset(first + n, i);
    ++n;
  }
  for (int32_t k = n; k < capacity; ++k) REGset(first + k, -1);
  return n;
}

// Prices the slots as if the given action stood in slotY. A negative slotX adds up all six slots,
// otherwise just that slot is priced. Costs come back negative: a gain of -50 gives -500, while
// gains and empty slots give 0.
int32_t SLGcost(int32_t slotX, int32_t slotY, int32_t id, int32_t key) {
  const int32_t candidate = SLGfindAction(id, key, false);
  const int32_t slots = Actions.wiringA[A_SLOTS];
  auto cost = [&](int32_t k) -> int64_t {
    const ActionRecord* a = action(k == slotY ? candidate : reg(int64_t(slots) + k));
    return a && a->otherGain[7] < 0 ? int64_t(a->otherGain[7]) * 10 : 0;
  };
  if (slotX >= 0) return HOSTsat32(cost(slotX));
  int64_t sum = 0;
  for (int k = 0; k < 6; ++k) sum += cost(k);
  return HOSTsat32(sum);
}
