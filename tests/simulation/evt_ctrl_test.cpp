// EvtCtrl from compiled scripts: operand order of every operation group, the date fields, the
// ranking, the closed calendar and the replay guard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "script/register_file.h"
#include "simulation/calendar.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "support/script_image.h"
#include "support/test_folder.h"

namespace {

using Ops = std::vector<std::vector<ImageOperand>>;

// Script state outlives a single run: a test that calls run twice continues with the calendar,
// tables, queues and registers the first call left, which is why later runs need no second op 0.
class EvtCtrlScripts : public ::testing::Test, protected TestFolder {
 protected:
  EvtCtrlScripts() : TestFolder("evt") {}
  void SetUp() override {
    // File lookups go to the test's own folder, so a plan written under Dat there is the one the
    // calendar reads.
    FILsetFolders(str(), "");
    TESTstartScripts();
  }
  // Each inner list becomes one EvtCtrl statement whose first operand is the op number. All of
  // them form a single main script, so they execute in list order.
  void run(const Ops& ops, bool replay = false) {
    ImageWriter w;
    for (const auto& operands : ops) w.stmt("EvtCtrl", operands);
    TESTrunMain(w, replay);
  }
  std::string text(int32_t reg) {
    char buffer[16] = {};
    REGreadText(reg, buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(EvtCtrlScripts, DateFieldsOfTheOpenCalendar) {
  // Op 66 takes a first register and a mask, and writes the chosen fields to consecutive registers
  // from the lowest bit up: 0x7 gives year, month and day in 100 to 102. The top bit reads the
  // first shown day instead of the current date.
  run({{Int(0)}, {Int(66), Int(100), Int(0x7)}, {Int(66), Int(110), Int(static_cast<int32_t>(0x80000007u))},
       {Int(66), Int(120), Int(0x2000)}, {Int(66), Int(130), Int(0xC00)}, {Int(66), Int(140), Int(0x108)}});
  EXPECT_EQ(REGget(100), 2005);
  EXPECT_EQ(REGget(101), 3);
  EXPECT_EQ(REGget(102), 15);
  EXPECT_EQ(REGget(110), 2005);
  EXPECT_EQ(REGget(111), 3);
  EXPECT_EQ(REGget(112), 31);
  // The current day counted from the first shown day: March 15 is 16 days before March 31.
  EXPECT_EQ(REGget(120), -16);
  EXPECT_EQ(text(130), "\x89\xCE");          // 2005-03-15 is a Tuesday
  EXPECT_EQ(text(131), "\x90\xE6\x8F\x9F");  // six-day index 0
  EXPECT_EQ(REGget(140), 2);
  EXPECT_EQ(REGget(141), 0);
}

TEST_F(EvtCtrlScripts, MovingTheDateRebuildsTheDay) {
  // The row is dated March 16, so its flag can appear only once the date has moved off the opening
  // March 15.
  writeText("Dat/AS_Plan.CPD", "0x100000 2005 3 16 3 0 0 0 0 0 0 0 x \"\"\n");
  REGset(100, 2005);
  REGset(101, 3);
  REGset(102, 15);
  // The last operand is in minutes, and 1440 of them make one day. Mask 0x307 adds the six-day
  // index and the day flag after the three date fields, hence registers 103 and 104.
  run({{Int(0)}, {Int(64), Int(100), Int(0x307), Int(0), Int(0), Int(1440)}});
  EXPECT_EQ(REGget(100), 2005);
  EXPECT_EQ(REGget(101), 3);
  EXPECT_EQ(REGget(102), 16);
  EXPECT_EQ(REGget(103), 1);         // lunisolar 2-7: (2 + 7 - 2) mod 6
  EXPECT_EQ(REGget(104), 0x100000);  // the plan's day flag
  // Day 31 of February stays until op 64 normalises it.
  REGset(200, 2);
  REGset(201, 31);
  run({{Int(65), Int(200), Int(0x6)}, {Int(66), Int(210), Int(0x6)}});
  EXPECT_EQ(REGget(210), 2);
  EXPECT_EQ(REGget(211), 31);
  run({{Int(64), Int(-1), Int(0), Int(0), Int(0), Int(0)}, {Int(66), Int(210), Int(0x6)}});
  // Zero deltas still normalise: February 2005 has 28 days, so day 31 lies 3 days past its end and
  // becomes March 3.
  EXPECT_EQ(REGget(210), 3);
  EXPECT_EQ(REGget(211), 3);
  // The first shown day moves by its own delta.
  run({{Int(64), Int(-1), Int(0), Int(2), Int(0), Int(0)}, {Int(66), Int(220), Int(static_cast<int32_t>(0x80000004u))}});
  EXPECT_EQ(REGget(220), 2);  // 2005-04-02
}

TEST_F(EvtCtrlScripts, DateOperationsOnAClosedCalendarDoNothing) {
  REGset(100, 77);
  REGset(200, 2006);
  run({{Int(66), Int(100), Int(0x1)}, {Int(65), Int(200), Int(0x1)}, {Int(64), Int(100), Int(0x1), Int(1), Int(1), Int(1)}});
  EXPECT_EQ(REGget(100), 77);
  EXPECT_EQ(Calendar.open, 0);
  // Op 31 closes the calendar that op 0 has just opened, so the read after it must leave 77 in
  // place.
  run({{Int(0)}, {Int(31)}, {Int(66), Int(100), Int(0x1)}});
  EXPECT_EQ(REGget(100), 77);
}

TEST_F(EvtCtrlScripts, DateFieldsStopAtTheEndOfTheRegisters) {
  // Mask 0x807 asks for four fields from register 4998, but 4999 is the last register: year and
  // month fit, day and the text are dropped.
  run({{Int(0)}, {Int(66), Int(4998), Int(0x807)}});
  EXPECT_EQ(REGget(4998), 2005);
  EXPECT_EQ(REGget(4999), 3);
}

TEST_F(EvtCtrlScripts, Ranking) {
  const int32_t values[4] = {5, 9, -999999, 9};
  for (int k = 0; k < 4; ++k) REGset(300 + k, values[k]);
  // The output lists indices by falling value. The two 9s keep their index order, -999999 is left
  // out, and places without an entry get -1. With 0x20 index 1 is missing and the rest move up.
  run({{Int(248), Int(310), Int(300), Int(4), Int(0)}, {Int(248), Int(320), Int(300), Int(4), Int(0x20)},
       {Int(248), Int(330), Int(300), Int(0), Int(0)}});
  EXPECT_EQ(std::vector<int32_t>(Registers.RegisterFile + 310, Registers.RegisterFile + 314),
            (std::vector<int32_t>{1, 3, 0, -1}));
  EXPECT_EQ(std::vector<int32_t>(Registers.RegisterFile + 320, Registers.RegisterFile + 324),
            (std::vector<int32_t>{3, 0, -1, -1}));
  // A count of 0 ranks nothing, so not even the -1 filler is written.
  EXPECT_EQ(REGget(330), 0);
}

TEST_F(EvtCtrlScripts, TablesAndQueuesThroughTheCommand) {
  std::vector<ImageOperand> anim = {Int(2), Int(7), Int(1)};
  for (int f = 0; f < 16; ++f) {
    anim.push_back(Int(f));
    anim.push_back(Int(f + 1));
  }
  std::vector<ImageOperand> location = {Int(3), Int(40), Str("Park")};
  for (int v = 1; v <= 12; ++v) location.push_back(Int(v * 10));
  std::vector<ImageOperand> def = {Int(4), Str("Walk"), Int(11), Int(500), Int(2), Int(6), Int(40), Int(7), Int(-1),
                                   Int(3), Int(0), Int(100), Int(1), Int(2), Int(3), Int(4)};
  // The event named Zero takes table index 0, which the queue ops refuse, so that Walk lands on
  // the usable index 1.
  run({{Int(1), Int(7), Str("Aya")}, anim, location, {Int(4), Str("Zero"), Int(99)}, def, {Int(24), Int(2), Int(1)},
       {Int(25), Int(2), Int(11)}, {Int(29), Int(2), Int(0), Int(11)}, {Int(21), Int(400), Int(2), Int(1)},
       {Int(50), Int(401), Int(2)}, {Int(5), Int(1), Int(2)}, {Int(247)}});
  ASSERT_EQ(EventTables.characterCount, 1);
  EXPECT_STREQ(EventTables.characters[0].name, "Aya");
  EXPECT_EQ(EventTables.characters[0].anim[1][3][0], 3);
  EXPECT_EQ(EventTables.characters[0].anim[1][3][1], 4);
  ASSERT_EQ(EventTables.locationCount, 1);
  EXPECT_EQ(EventTables.locations[0].id, 40);
  EXPECT_EQ(EventTables.locations[0].iconZ, 30);
  // The twelve location values run from 10 to 120, so this last key holding 120 shows that none
  // was skipped or shifted.
  EXPECT_EQ(EventTables.locations[0].keys[2][1], 120);
  ASSERT_EQ(EventTables.eventCount, 2);
  const EventDef& e = EventTables.events[1];
  EXPECT_STREQ(e.name, "Walk");
  EXPECT_EQ(e.triggerReg, 500);
  EXPECT_EQ(e.locationId, 40);
  EXPECT_EQ(e.duration, 3);
  EXPECT_EQ(e.iconLimit, 1);
  EXPECT_EQ(e.weights[2], 4);
  // Op 24 adds by index, ops 25 and 29 by id 11; all three entries are event 1.
  EXPECT_EQ(EventQueue.queues.counts[2], 3);
  EXPECT_EQ(EventQueue.queues.members[2][0], 1);  // inserted by id at 0
  EXPECT_EQ(REGget(400), 1);
  EXPECT_EQ(REGget(401), 1);
  EXPECT_EQ(EventQueue.queues.countdowns[2][1], 3);
  // Counters are indexed by the event's character value, 7, not by that character's table
  // position, 0.
  EXPECT_EQ(EventQueue.queues.counters[2][7], 3);
  // Index 0 is refused where an index is given; positions outside 0..15 too.
  run({{Int(24), Int(2), Int(0)}, {Int(28), Int(2), Int(16), Int(1)}, {Int(17), Int(2), Int(0)}, {Int(51), Int(2)},
       {Int(16), Int(9)}});
  // Ops 17 and 51 each take one entry, 3 to 1, but dropping the first with op 51 leaves the
  // counter alone, so it falls only from 3 to 2.
  EXPECT_EQ(EventQueue.queues.counts[2], 1);
  EXPECT_EQ(EventQueue.queues.counters[2][7], 2);
  run({{Int(16), Int(-1)}});
  EXPECT_EQ(EventQueue.queues.counts[2], 0);
}

TEST_F(EvtCtrlScripts, ReplayChangesNothing) {
  REGset(300, 4);
  // Run normally, op 0 would open the calendar and op 1 would make one character.
  run({{Int(0)}, {Int(1), Int(7), Str("Aya")}, {Int(248), Int(310), Int(300), Int(1), Int(0)}}, true);
  EXPECT_EQ(Calendar.open, 0);
  EXPECT_EQ(EventTables.characterCount, 0);
  EXPECT_EQ(REGget(310), 0);
}

}  // namespace
