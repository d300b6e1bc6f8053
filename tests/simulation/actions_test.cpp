// Simulation actions: availability bits, success rates worked from the weighted sums and
// gauges, the ten rolls, the effects with their clamps, and SLGPrmCtrl's table operations.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/math.h"
#include "script/register_file.h"
#include "simulation/actions.h"
#include "support/script_image.h"

namespace {

// Wiring: result 10, state 11, done bits 12-13, skip bits 14-15, situation 16, pick 17,
// schedule 20-51, slots 60-65; date 70-72, money 73, flags 74-75. Evaluation rows 0, 1, 2 at
// 100, 110, 120; statistics of category c at 200 + 20 c; T at 400, U at 410.
class Actions_ : public ::testing::Test {
 protected:
  // The wiring tells the simulation which registers to use, so the tests below set and read plain
  // register numbers. Statistic s of category c is register 200 + 20 c + s: statistic 0 of
  // category 2 is 240, of category 3 it is 260.
  void SetUp() override {
    const int32_t a[8] = {10, 11, 12, 14, 16, 17, 20, 60};
    const int32_t b[8] = {70, 73, 74, 0, 0, 0, 0, 0};
    std::memcpy(Actions.wiringA, a, sizeof a);
    std::memcpy(Actions.wiringB, b, sizeof b);
    for (int r = 0; r < 8; ++r) {
      // Only the first three evaluation rows get registers; 0 leaves the others unwired.
      Actions.evalRows[r][0] = r < 3 ? 100 + 10 * r : 0;
      Actions.evalRows[r][1] = 200 + 20 * r;
    }
    Actions.evalRows[2][2] = 400;
    Actions.evalRows[2][3] = 410;
    REGset(16, 1);  // the situation every action below needs
  }
  // A possible action: needs situation bit 1, all time, no rate.
  static ActionRecord& add(int32_t id, int32_t key = 0) {
    // The last argument lets the search create the record when the id and key are not in the table
    // yet.
    const int32_t i = SLGfindAction(id, key, true);
    ActionRecord& a = Actions.table[i];
    a.needAnyMask = 1;
    a.untilDay = 0x7FFFFFFF;
    return a;
  }
  // The category is a local copy, so a category changed by the check is lost here.
  // CategoryFromItsBit calls SLGcheckAction directly for that reason.
  static int32_t check(int32_t index, int32_t slot = 1, int32_t category = 0) {
    return SLGcheckAction(index, slot, &category);
  }
  static int32_t rate(int32_t index, int32_t category) {
    // The check must come first, because it settles the category and yields the mask that the
    // evaluation takes. Row 0 then holds its result from register 100 on: category in 105,
    // weighted sum in 107, rate in 108, roll word in 109.
    int32_t m = category;
    const int32_t mask = SLGcheckAction(index, 1, &m);
    SLGevaluateAction(0, index, m, mask, 0);
    return REGget(108);
  }
};

TEST_F(Actions_, AvailabilityBits) {
  // The top bit says that the action can't be done, and the lower bits say why. Action flag
  // 0x80000000 inverts the top bit only, so a missing situation then gives plain 0x1. Slot n tests
  // bit n - 1 of slotMask, so mask 0x2 allows slot 2. Check k reports 0x8000 << k: check 15 gives
  // 0x40000000, which with the top bit makes 0xC0000000.
  struct Case {
    const char* what;
    // One function edits the record and the other sets registers. Both run after the reset, so a
    // case lists only what differs from a possible action.
    std::function<void(ActionRecord&)> change;
    // Days are numbered (year * 12 + month) * 30 + day. The date 2005, 3, 30 is therefore one less
    // than the window's start, (2005 * 12 + 4) * 30 + 1. Required flags are numbered from 1 with
    // 32 to a register, so flag 33 is bit 0 of register 75 and flag 34 its bit 1. Negative
    // prerequisites mean that one of them is enough.
    std::function<void()> before;
    int32_t slot, category;
    uint32_t want;
  } cases[] = {
      {"possible", [](ActionRecord&) {}, [] {}, 1, 0, 0},
      {"no situation", [](ActionRecord& a) { a.needAnyMask = 0; }, [] {}, 1, 0, 0x80000001u},
      {"inverted", [](ActionRecord& a) { a.needAnyMask = 0; a.actionFlags = int32_t(0x80000000u); }, [] {}, 1, 0, 0x1},
      {"inverted, all fine", [](ActionRecord& a) { a.actionFlags = int32_t(0x80000000u); }, [] {}, 1, 0, 0x80000000u},
      {"needs all bits", [](ActionRecord& a) { a.needBits = 3; }, [] { REGset(11, 1); }, 1, 0, 0x80000002u},
      {"needs any bit", [](ActionRecord& a) { a.needBits = 3; a.actionFlags = 0x10000000; }, [] { REGset(11, 1); }, 1, 0, 0},
      {"forbidden bit", [](ActionRecord& a) { a.forbidBits = 4; }, [] { REGset(11, 5); }, 1, 0, 0x80000004u},
      {"done", [](ActionRecord&) {}, [] { REGset(12, 1); }, 1, 0, 0x80000008u},
      {"done, repeatable", [](ActionRecord& a) { a.actionFlags = 0x400; }, [] { REGset(12, 1); }, 1, 0, 0},
      {"wrong slot", [](ActionRecord& a) { a.slotMask = 0x2; }, [] {}, 1, 1, 0x80000010u},
      {"right slot", [](ActionRecord& a) { a.slotMask = 0x2; }, [] {}, 2, 1, 0},
      {"no slot asked", [](ActionRecord& a) { a.slotMask = 0; }, [] {}, 1, 0, 0},
      {"slot 0 names no bit", [](ActionRecord& a) { a.slotMask = -1; }, [] {}, 0, 1, 0x80000010u},
      {"pairing", [](ActionRecord& a) { a.actionFlags = 0x10000; }, [] { REGset(116, 3); REGset(126, 4); }, 1, 0,
       0x80000020u},
      {"paired", [](ActionRecord& a) { a.actionFlags = 0x10000; a.matchValue = 3; }, [] { REGset(116, 3); REGset(126, 3); },
       1, 0, 0},
      {"paired, other value", [](ActionRecord& a) { a.actionFlags = 0x10000; a.matchValue = 2; },
       [] { REGset(116, 3); REGset(126, 3); }, 1, 0, 0x80000020u},
      {"prerequisite not done", [](ActionRecord& a) { a.prereqActions[0] = 9; }, [] {}, 1, 0, 0x80000040u},
      {"one of the prerequisites", [](ActionRecord& a) { a.prereqActions[0] = -9; a.prereqActions[1] = -1; },
       [] { REGset(12, 1); }, 1, 0, 0x80000008u},
      {"flags all set", [](ActionRecord& a) { a.prereqFlags[0] = 1; a.prereqFlags[1] = 33; },
       [] { REGset(74, 1); REGset(75, 1); }, 1, 0, 0},
      {"a flag missing", [](ActionRecord& a) { a.prereqFlags[0] = 1; a.prereqFlags[1] = 34; },
       [] { REGset(74, 1); REGset(75, 1); }, 1, 0, 0x80000080u},
      {"before the window", [](ActionRecord& a) { a.fromDay = (2005 * 12 + 4) * 30 + 1; },
       [] { REGset(70, 2005); REGset(71, 3); REGset(72, 30); }, 1, 0, 0x80000100u},
      {"partner roll too low", [](ActionRecord& a) { a.actionFlags = 0x100000; },
       [] { REGset(122, 1); REGset(127, 0); REGset(129, 39 << 4); }, 1, 0, 0x80001000u},
      {"partner roll high", [](ActionRecord& a) { a.actionFlags = 0x100000; },
       [] { REGset(122, 1); REGset(127, 0); REGset(129, 40 << 4); }, 1, 0, 0},
      {"check 0 below its minimum", [](ActionRecord& a) { a.checkMin[0] = 10; }, [] { REGset(240, 9); }, 1, 0,
       0x80008000u},
      {"check 15 above its maximum", [](ActionRecord& a) { a.checkMax[15] = 100; }, [] { REGset(73, 101); }, 1, 0,
       0xC0000000u},
      {"gauge share", [](ActionRecord& a) { a.actionFlags = 0x1; a.checkMin[13] = 5000; a.slotMask = 1; },
       [] { REGset(221, 1000); REGset(228, 600); }, 1, 1, 0x80000000u | (0x8000u << 13)},
      {"sum out of range", [](ActionRecord& a) { a.sumMin = 10; a.sumMax = 20; a.statWeights[0] = 10000; a.slotMask = 1; },
       [] { REGset(220, 30); }, 1, 1, 0x80000200u},
  };
  for (const Case& c : cases) {
    Actions.count = 0;
    // Registers set by the case before would add reasons of their own. The wipe also clears the
    // situation, so it has to be set again before the check.
    std::memset(Registers.RegisterFile, 0, sizeof Registers.RegisterFile);
    REGset(16, 1);
    add(1);
    c.change(Actions.table[0]);
    c.before();
    EXPECT_EQ(static_cast<uint32_t>(check(0, c.slot, c.category)), c.want) << c.what;
    // add only fills in three fields, so the whole table is blanked to keep one case's changes out
    // of the next.
    Actions.table.assign(SLG_ACTIONS, ActionRecord{});
  }
  // The table holds one action at this point, so index 5 lies past its end and gives an error code
  // in place of a mask.
  EXPECT_EQ(check(5), SLG_BAD_INDEX);
}

TEST_F(Actions_, CategoryFromItsBit) {
  ActionRecord& a = add(1);
  int32_t m = 5;
  // A single bit names the category: 8 is bit 3 and gives category 4, replacing the caller's 5.
  a.categoryBit = 8;
  SLGcheckAction(0, 1, &m);
  EXPECT_EQ(m, 4);
  // Two bits name no single category, so the caller's value stands if it is in range: 6 is kept
  // and 9 becomes 0.
  a.categoryBit = 3;
  m = 6;
  SLGcheckAction(0, 1, &m);
  EXPECT_EQ(m, 6);
  m = 9;
  SLGcheckAction(0, 1, &m);
  EXPECT_EQ(m, 0);
}

// The rate is a straight line over the weighted sum: (sum - sumMin) * (rateMax - rateMin) /
// (sumMax - sumMin) + sumMin. With a sum of 70 in the second case that is 50 * 2000 / 100 + 20 =
// 1020. Nothing limits it to the range, so a sum of 200 gives 2000 where rateMax is 1000.
TEST_F(Actions_, SuccessRates) {
  // Gauges then shift the rate in categories 1 and 2: a full one adds 1500, an empty one takes
  // 6000. Category 2 has two, so one full and one empty turn 5000 into 5000 + 1500 - 6000 = 500.
  // Category 3 shows no gauge effect, which is why the plain cases use it.
  struct Case {
    const char* what;
    int32_t sumMin, rateMin, sumMax, rateMax;
    int32_t category;
    std::vector<std::pair<int32_t, int32_t>> regs;
    int32_t wantSum, wantRate;
  } cases[] = {
      {"middle", 0, 0, 100, 10000, 3, {{260, 50}}, 50, 5000},
      {"offset is sumMin", 20, 1000, 120, 3000, 3, {{260, 70}}, 70, 1020},
      {"each term truncates", 0, 0, 100, 100, 3, {{260, 15}, {261, 15}}, 14, 14},
      {"above the range is not clamped", 0, 0, 100, 1000, 3, {{260, 200}}, 200, 2000},
      {"gauge full", 0, 0, 100, 10000, 1, {{220, 50}, {221, 1000}, {228, 1000}}, 50, 6500},
      {"gauge at 90%", 0, 0, 100, 10000, 1, {{220, 50}, {221, 1000}, {228, 900}}, 50, 5324},
      {"gauge at 37.5%", 0, 0, 100, 10000, 1, {{220, 50}, {221, 1000}, {228, 375}}, 50, 4250},
      {"gauge empty", 0, 0, 100, 10000, 1, {{220, 50}, {221, 1000}, {228, 0}}, 50, -1000},
      {"two gauges", 0, 0, 100, 10000, 2, {{240, 50}, {241, 1000}, {248, 1000}, {243, 800}, {249, 0}}, 50, 500},
  };
  for (const Case& c : cases) {
    Actions.count = 0;
    std::memset(Registers.RegisterFile, 0, sizeof Registers.RegisterFile);
    REGset(16, 1);
    ActionRecord& a = add(1);
    a.sumMin = c.sumMin;
    a.rateMin = c.rateMin;
    a.sumMax = c.sumMax;
    a.rateMax = c.rateMax;
    // Weights are in ten-thousandths, so 10000 counts a statistic once in full.
    a.statWeights[0] = 10000;
    // Two weights of one half show where the rounding happens: 15 * 5000 / 10000 is 7 for each
    // term, so the sum is 14 and not 15. The case is found by its text, so renaming it changes the
    // weights.
    a.statWeights[1] = c.what == std::string("each term truncates") ? 5000 : 0;
    if (a.statWeights[1]) a.statWeights[0] = 5000;
    for (auto [r, v] : c.regs) REGset(r, v);
    // The evaluation runs inside rate, so this line must come before the registers of row 0 are
    // read.
    EXPECT_EQ(rate(0, c.category), c.wantRate) << c.what;
    EXPECT_EQ(REGget(107), c.wantSum) << c.what;
    EXPECT_EQ(REGget(105), c.category) << c.what;
    EXPECT_EQ(REGget(102), -1) << c.what;  // the id, negated
  }
}

TEST_F(Actions_, BonusesOfCategoryTwoStopAtTheMaximumRate) {
  ActionRecord& a = add(1);
  a.sumMin = 0;
  a.sumMax = 100;
  a.rateMax = 5000;
  a.statWeights[0] = 10000;
  // A sum of 30 on the line from 0 to 5000 over 100 gives 1500. The gauge maximums are not set in
  // this test and leave that unchanged.
  REGset(240, 30);  // base rate 1500
  REGset(74, 0x10000);
  EXPECT_EQ(rate(0, 2), 2500);  // day number 0 is below 360
  // Each REGset replaces the whole flag register, so 0x10000 has to be given again to keep its
  // 1000.
  REGset(74, 0x10000 | 0x80000);
  EXPECT_EQ(rate(0, 2), 5000);  // + 1000 + 4000, lowered to the maximum
  // Flag 0x20000 adds its 1000 only from day number 360 on. The day is still 0, so the base rate
  // stands alone.
  REGset(74, 0x20000);
  EXPECT_EQ(rate(0, 2), 1500);
  // Year 1 with month and day 0 is day number 1 * 12 * 30 = 360, the first on which the flag
  // counts.
  REGset(70, 1);
  EXPECT_EQ(rate(0, 2), 2500);
}

TEST_F(Actions_, NoRateMeansNoRolls) {
  // Action flag 0x100 marks an action without a success rate. Sum, rate and roll word are then -1,
  // even though the last argument asks for rolls.
  add(1).actionFlags = 0x100;
  Math.RandState = 77;
  int32_t m = 0;
  SLGevaluateAction(0, 0, m, 0, 1);
  EXPECT_EQ(REGget(102), 1);
  for (int k = 7; k <= 9; ++k) EXPECT_EQ(REGget(100 + k), -1);
  // An unchanged generator state proves that no random number was drawn, so later random results
  // stay the same.
  EXPECT_EQ(Math.RandState, 77u);
}

TEST_F(Actions_, TenRolls) {
  // A rate of 10000 must succeed every time and a rate of 0 never, so the outcome of each roll is
  // known whatever the generator yields.
  for (int32_t r : {10000, 0}) {
    Actions.count = 0;
    ActionRecord& a = add(1);
    a.sumMin = 0;
    a.sumMax = 1;
    a.rateMin = 0;
    a.rateMax = r;
    a.statWeights[0] = 10000;
    // A sum of 1 on a range from 0 to 1 makes the rate exactly rateMax.
    REGset(260, 1);
    SLGevaluateAction(0, 0, 3, 0, 1);
    // The word is read as unsigned because the tenth roll occupies bits 30 and 31, the sign bit
    // included.
    const uint32_t word = static_cast<uint32_t>(REGget(109));
    // The low four bits count the successes, the next eight hold the score, and ten rolls of two
    // bits each follow from bit 12.
    const uint32_t successes = word & 0xF, score = word >> 4 & 0xFF;
    uint32_t sum = 0;
    for (int i = 0; i < 10; ++i) {
      const uint32_t h = word >> (12 + 2 * i) & 3;
      EXPECT_EQ(h >= 2, r == 10000) << i;
      // Grades 0 and 1 are failures worth 0 and 1 points, grades 2 and 3 successes worth 4 and 5.
      // Ten successes thus score 40 to 50 and ten failures 0 to 10.
      sum += h == 1 ? 1 : h == 2 ? 4 : h == 3 ? 5 : 0;
    }
    EXPECT_EQ(successes, r == 10000 ? 10u : 0u);
    EXPECT_EQ(score, sum);
    EXPECT_TRUE(r == 10000 ? score >= 40 && score <= 50 : score <= 10);
  }
}

class Effects : public Actions_ {
 protected:
  void SetUp() override {
    Actions_::SetUp();
    ActionRecord& a = add(1);
    (void)a;
    REGset(100, 0);  // evaluation row 0 names action 0, category 2
    REGset(105, 2);
  }
  static ActionRecord& act() { return Actions.table[0]; }
  // This packs successes and score as an evaluation would but leaves the single rolls at 0.
  static void rolled(int32_t successes, int32_t score) { REGset(109, successes | score << 4); }
};

// An amount is ten times the record's value when nothing was rolled. A rolled gain depends on the
// successes, while a loss stays whole: -4 with three successes is still -40.
TEST_F(Effects, StandardAmounts) {
  struct Case {
    const char* what;
    int32_t value, successes, score;
    bool help, rolled;
    int32_t want;
  } cases[] = {
      {"ten without a roll", 5, 0, 0, false, false, 50},
      {"loss without a roll", -3, 0, 0, false, false, -30},
      {"seven successes", 10, 7, 20, false, true, 79},
      {"seven with help", 10, 7, 5, true, true, 85},
      {"help needs a low score", 10, 7, 20, true, true, 79},
      {"loss with a roll", -4, 3, 0, false, true, -40},
  };
  for (const Case& c : cases) {
    act().statGain[0] = c.value;
    // Help needs both sides: the action's own extra value and another evaluation row that names an
    // action. Even then a score of 20 gets none, while a score of 5 raises 79 to 85.
    act().extra[2] = c.help ? 1 : 0;
    REGset(122, c.help ? 1 : 0);
    REGset(127, 0);
    rolled(c.successes, c.score);
    // Starting at 500 keeps each result well away from the limits, which the next test covers.
    REGset(240, 500);
    // The top bit of the mask tells the effects to use the roll word. Without it the amount is the
    // standard one.
    SLGapplyEffects(0, 0x1 | (c.rolled ? 0x80000000u : 0));
    EXPECT_EQ(REGget(240), 500 + c.want) << c.what;
  }
}

// Mask bit k applies statGain[k], and bit 0x100 << k applies otherGain[k], so 0x8000 is
// otherGain[7], the money.
TEST_F(Effects, Clamps) {
  act().statGain[0] = 10;   // +100
  act().statGain[2] = -10;  // -100
  act().otherGain[0] = -10;
  act().otherGain[1] = 10;
  act().otherGain[7] = -50;
  REGset(240, 9990);
  REGset(242, 5);
  REGset(400, 5);
  REGset(410, 9990);
  REGset(73, 300);
  SLGapplyEffects(0, 0x1 | 0x4 | 0x100 | 0x200 | 0x8000);
  EXPECT_EQ(REGget(240), 10000);
  // This statistic stops at 1 when it falls, whereas T and money stop at 0.
  EXPECT_EQ(REGget(242), 1);
  EXPECT_EQ(REGget(400), 0);
  EXPECT_EQ(REGget(410), 10000);
  EXPECT_EQ(REGget(73), 0);
  act().otherGain[7] = 100;
  // 999000 + 1000 would be 1000000, one more than money can hold.
  REGset(73, 999000);
  SLGapplyEffects(0, 0x8000);
  EXPECT_EQ(REGget(73), 999999);
  // A guarded statistic does not fall: flag 0x200 guards statistic 2.
  REGset(74, 0x200);
  // The value 50 lies far enough from the lower limit of 1 for a loss of 100 to show at once if
  // the guard failed.
  REGset(242, 50);
  SLGapplyEffects(0, 0x4);
  EXPECT_EQ(REGget(242), 50);
  // Money is not touched under action flag 0x4.
  act().actionFlags = 0x4;
  SLGapplyEffects(0, 0x8000);
  EXPECT_EQ(REGget(73), 999999);
}

TEST_F(Effects, GaugesAndTheirMaximum) {
  // The maximum rises from 1000 by 100: the gauge keeps its share.
  act().statGain[1] = 10;
  REGset(241, 1000);
  REGset(248, 500);
  // Bit 0x2 raises the maximum and 0x2000 handles the gauge. The share is taken from the old
  // maximum: 500 of 1000 is one half, and one half of 1100 is 550.
  SLGapplyEffects(0, 0x2 | 0x2000);
  EXPECT_EQ(REGget(241), 1100);
  EXPECT_EQ(REGget(248), 550);
  // An old maximum of 0 gives no share: the gauge only stays within the new maximum.
  REGset(241, 0);
  REGset(248, 700);
  SLGapplyEffects(0, 0x2 | 0x2000);
  EXPECT_EQ(REGget(241), 100);
  EXPECT_EQ(REGget(248), 100);
  // Gauge effects in thousandths of the maximum: -5 gains 5%, rounded up; +5 loses 5%.
  act().statGain[1] = 0;
  // Under action flag 0x1 a negative value fills the gauge and a positive one drains it.
  act().actionFlags = 0x1;
  act().otherGain[5] = -5;
  REGset(241, 333);
  REGset(248, 100);
  SLGapplyEffects(0, 0x2000);
  // 50 * 333 is 16650 ten-thousandths; rounded up that adds 2, giving 102. The loss below
  // truncates the same amount to 1 and leaves 101.
  EXPECT_EQ(REGget(248), 100 + (9999 + 50 * 333) / 10000);
  act().otherGain[5] = 5;
  SLGapplyEffects(0, 0x2000);
  EXPECT_EQ(REGget(248), 102 - 16650 / 10000);
  // Done, skip and state bits.
  REGset(16, 0x30);
  SLGapplyEffects(0, 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x01000000);
  EXPECT_EQ(REGget(12), 1);
  EXPECT_EQ(REGget(14), 1);
  // The state register takes over the situation bits 0x30 and also carries bit 0x01000000 from the
  // mask.
  EXPECT_EQ(REGget(11), 0x30 | 0x01000000);
}

// SLGPrmCtrl from a compiled script.
class PrmCtrl : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
  // Every inner list becomes one statement whose first operand is the operation number. Actions
  // and registers outlive a run, so later runs build on earlier ones, and register 10 keeps the
  // answer of the last statement.
  void run(const std::vector<std::vector<ImageOperand>>& ops) {
    ImageWriter w;
    for (const auto& operands : ops) w.stmt("SLGPrmCtrl", operands);
    TESTrunMain(w);
  }
};

TEST_F(PrmCtrl, SetAndGetOperations) {
  run({{Int(1), Int(10), Int(11), Int(12), Int(14), Int(16), Int(17), Int(20), Int(60)},
       {Int(19), Int(5), Int(0), Int(1), Int(2), Int(3), Int(4), Int(5), Int(6), Int(7)},
       {Int(19), Int(5), Int(0), Int(1), Int(9), Int(3), Int(4), Int(5), Int(6), Int(7)},
       {Int(16), Int(5), Int(1), Str("Study")}});
  // The second operation 19 has the same id and key as the first, so it overwrites that record and
  // its flags become 9. Key 1 with the same id makes the second record.
  EXPECT_EQ(Actions.count, 2);
  EXPECT_EQ(Actions.table[0].actionFlags, 9);
  EXPECT_STREQ(Actions.table[1].str0, "Study");
  EXPECT_EQ(REGget(10), 1);
  // With id 0, the operand after it is an index into the table; otherwise it is the key. Operation
  // 35 writes id, key and then the numbers, so the flags land in register 303.
  run({{Int(35), Int(300), Int(0), Int(0)}, {Int(32), Int(320), Int(5), Int(1)}, {Int(35), Int(330), Int(0), Int(3)}});
  EXPECT_EQ(REGget(300), 5);
  EXPECT_EQ(REGget(303), 9);
  EXPECT_EQ(REGget(308), 7);
  char text[16] = {};
  REGreadText(320, text, sizeof text);
  EXPECT_STREQ(text, "Study");
  EXPECT_EQ(REGget(330), 0);
  EXPECT_EQ(REGget(10), 0);  // no action at index 3
  // Day numbers both ways.
  run({{Int(23), Int(5), Int(0), Int(2008), Int(1), Int(21), Int(2009), Int(0), Int(1)},
       {Int(39), Int(340), Int(5), Int(0)}});
  // (2008 * 12 + 1) * 30 + 21 = 722931, and reading it back splits the number into the same three
  // parts.
  EXPECT_EQ(Actions.table[0].fromDay, 722931);
  EXPECT_EQ(std::vector<int32_t>(Registers.RegisterFile + 340, Registers.RegisterFile + 346),
            (std::vector<int32_t>{2008, 1, 21, 2009, 0, 1}));
  // A negative key names no action; an unknown op answers -1.
  run({{Int(19), Int(5), Int(-1), Int(1)}});
  EXPECT_EQ(REGget(10), 0);
  run({{Int(99)}});
  EXPECT_EQ(REGget(10), -1);
  run({{Int(49), Int(0), Int(77), Int(0), Int(1), Int(0), Int(0)}});
  EXPECT_EQ(REGget(10), SLG_NO_ACTION);
}

TEST_F(PrmCtrl, ListPickAndCost) {
  std::vector<std::vector<ImageOperand>> ops = {
      {Int(1), Int(10), Int(11), Int(12), Int(14), Int(16), Int(17), Int(20), Int(60)},
      {Int(2), Int(70), Int(73), Int(74)},
      {Int(3), Int(0), Int(100)}};
  // Ids 1 to 6 get indexes 0 to 5. The first two need situation bit 1 and the others bit 2, and
  // the cost of each is its own id, stored as a negative money gain.
  for (int id = 1; id <= 6; ++id) {
    ops.push_back({Int(19), Int(id), Int(0), Int(id <= 2 ? 1 : 2), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0)});
    ops.push_back({Int(23), Int(id), Int(0), Int(0), Int(0), Int(0), Int(9999), Int(0), Int(0)});
    ops.push_back({Int(31), Int(id), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0), Int(0), Int(-id)});
  }
  ops.push_back({Int(65), Int(200), Int(4), Int(1), Int(0), Int(-1)});
  REGset(16, 1);
  run(ops);
  // Situation 1 admits only the first two actions, and the rest of the four requested registers is
  // filled with -1.
  EXPECT_EQ(REGget(10), 2);
  EXPECT_EQ(std::vector<int32_t>(Registers.RegisterFile + 200, Registers.RegisterFile + 204),
            (std::vector<int32_t>{0, 1, -1, -1}));
  REGset(16, 3);
  REGset(14, 0x2);  // action 1 is skipped but counts a position
  // Pick 2 counts from 0 over the possible actions. The skipped action at index 1 keeps its
  // position, so the pick is index 2 and not 3.
  REGset(17, 2);
  run({{Int(65), Int(200), Int(4), Int(1), Int(0), Int(-1)}, {Int(64), Int(0), Int(1), Int(0), Int(-1), Int(0)}});
  EXPECT_EQ(std::vector<int32_t>(Registers.RegisterFile + 200, Registers.RegisterFile + 204),
            (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(REGget(10), 1);
  EXPECT_EQ(REGget(100), 2);
  // Costs: slots hold actions 0 and 1; slot 1 takes the candidate (id 4, cost 40).
  REGset(60, 0);
  REGset(61, 1);
  // -1 marks an empty slot, which costs nothing.
  for (int k = 2; k < 6; ++k) REGset(60 + k, -1);
  run({{Int(66), Int(-1), Int(1), Int(4), Int(0)}});
  // Slot 0 costs 10 times its value of 1. Slot 1 is charged for the candidate's 40 in place of the
  // 20 of the action it holds.
  EXPECT_EQ(REGget(10), -10 - 40);
  run({{Int(66), Int(0), Int(1), Int(4), Int(0)}});
  // Only the 10 of slot 0 is left, without the candidate.
  EXPECT_EQ(REGget(10), -10);
}

}  // namespace
