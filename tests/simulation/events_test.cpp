// The event tables and the five queues: definitions, outcome draws on register-held random
// states, byte packing, queue orders, the turn step and the page state's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "script/math.h"
#include "script/register_file.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "support/diag_capture.h"

namespace {

// The draw the shared generator would give from a state, on a copy of it.
uint32_t drawFrom(uint32_t state, uint32_t n, uint32_t* after = nullptr) {
  const uint32_t saved = Math.RandState;
  Math.RandState = state;
  const uint32_t r = MTHrandom(n);
  if (after) *after = Math.RandState;
  Math.RandState = saved;
  return r;
}

EventDef& event(int32_t id, int32_t character = 0, int32_t duration = 0) {
  EventDef* e = EVTdefineEvent(id);
  e->characterId = character;
  e->duration = duration;
  e->triggerReg = -1;
  e->perCharLimit = -1;
  return *e;
}

const int32_t kNoFields[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

TEST(EventTables, DefiningFindsByIdAndStopsAtTheTableSize) {
  EVTdefineCharacter(7);
  EVTdefineCharacter(7);
  EXPECT_EQ(EventTables.characterCount, 1);
  for (int32_t id = 100; id < 115; ++id) ASSERT_NE(EVTdefineCharacter(id), nullptr);
  EXPECT_EQ(EventTables.characterCount, 16);
  EXPECT_EQ(EVTdefineCharacter(200), nullptr);
  EXPECT_EQ(EventTables.characterCount, 16);
  EXPECT_EQ(EVTfindCharacter(114), 15);
  EXPECT_EQ(EVTfindCharacter(200), -1);
}

TEST(EventTables, OutcomeDrawsOnTheRegistersRandomState) {
  EventDef& e = event(5);
  e.weights[0] = 1;
  e.weights[1] = 0;
  e.weights[2] = 3;
  // States whose first draw below 4 is 0 and 1..3: outcome 0, then 2.
  uint32_t zero = 1, other = 1;
  while (drawFrom(zero, 4) != 0) ++zero;
  while (drawFrom(other, 4) == 0) ++other;
  Math.RandState = 0x1234;
  for (const auto& [state, outcome] : {std::pair{zero, 0}, std::pair{other, 2}}) {
    REGset(40, static_cast<int32_t>(state));
    REGset(41, 0);
    EVTreadEvent(kNoFields, 42, 41, 40);
    uint32_t after = 0;
    drawFrom(state, 4, &after);
    EXPECT_EQ(REGget(42), outcome);
    EXPECT_EQ(static_cast<uint32_t>(REGget(40)), after);
    EXPECT_EQ(REGget(41), 0);
  }
  EXPECT_EQ(Math.RandState, 0x1234u);
  // No weights: the draw below 0 is 0, so no weight takes it.
  e.weights[0] = e.weights[2] = 0;
  REGset(40, 77);
  EVTreadEvent(kNoFields, 42, 41, 40);
  EXPECT_EQ(REGget(42), 3);
  uint32_t after = 0;
  drawFrom(77, 0, &after);
  EXPECT_EQ(static_cast<uint32_t>(REGget(40)), after);
}

TEST(EventTables, ReadingBeyondTheCountWritesOnlyTheIndex) {
  event(1);
  int32_t fields[11];
  for (int k = 0; k < 11; ++k) fields[k] = 60 + k;
  for (int k = 0; k < 11; ++k) REGset(60 + k, 555);
  REGset(41, 1);
  EVTreadEvent(fields, 42, 41, -1);
  EXPECT_EQ(REGget(41), -1);
  EXPECT_EQ(REGget(61), 555);
  EXPECT_EQ(REGget(42), 0);
}

TEST(EventTables, ReadAndWriteCarryTheElevenFields) {
  EventDef& e = event(9, 3);
  std::snprintf(e.name, sizeof e.name, "Cafe");
  e.priority = 4;
  e.pictureValue = 12;
  int32_t fields[11];
  for (int k = 0; k < 11; ++k) fields[k] = 100 + 10 * k;  // the name may take several registers
  REGset(41, 0);
  EVTreadEvent(fields, -1, 41, -1);
  char name[32] = {};
  REGreadText(100, name, sizeof name);
  EXPECT_STREQ(name, "Cafe");
  EXPECT_EQ(REGget(110), 9);
  EXPECT_EQ(REGget(140), 4);
  EXPECT_EQ(REGget(160), 3);
  EXPECT_EQ(REGget(170), 12);
  REGset(140, 8);
  REGwriteText(100, "Park");
  EVTwriteEvent(0, fields);
  EXPECT_EQ(e.priority, 8);
  EXPECT_STREQ(e.name, "Park");
  EVTwriteEvent(1, fields);  // beyond the count: nothing
}

TEST(EventTables, PackingAndIds) {
  REGset(10, 1);
  REGset(11, -1);
  REGset(12, 0x12);
  REGset(13, 0x80);
  const int32_t bytes[4] = {10, 11, 12, 13};
  REGset(20, 0);
  EVTpackBytes(20, bytes);
  EXPECT_EQ(static_cast<uint32_t>(REGget(20)), 0x8012FF01u);
  const int32_t out[4] = {30, 31, 32, 33};
  EVTunpackBytes(20, out);
  EXPECT_EQ(REGget(30), 1);
  EXPECT_EQ(REGget(31), -1);
  EXPECT_EQ(REGget(32), 18);
  EXPECT_EQ(REGget(33), -128);
  // A byte register below 0 leaves its byte.
  REGset(21, 0x55667788);
  const int32_t some[4] = {10, -1, -1, -1};
  EVTpackBytes(21, some);
  EXPECT_EQ(REGget(21), 0x55667701);
  event(4).triggerReg = 50;
  event(5).triggerReg = 51;
  EVTdefineEvent(6)->triggerReg = 52;
  EVTpackTrigger(5, bytes);
  EXPECT_EQ(static_cast<uint32_t>(REGget(51)), 0x8012FF01u);
  EXPECT_EQ(REGget(50), 0);
  // Id and index both ways.
  event(3);
  event(5);
  REGset(60, 5);
  REGset(61, -1);
  EVTidIndex(60, 61);
  EXPECT_EQ(REGget(61), 1);
  REGset(60, -1);
  REGset(61, 3);
  EVTidIndex(60, 61);
  EXPECT_EQ(REGget(60), 3);
}

class Queues : public ::testing::Test {
 protected:
  void SetUp() override {
    event(0);  // index 0: the queue operations that take an index refuse it
    for (int32_t i = 1; i <= 20; ++i) event(100 + i, i % 4, 0);
  }
  std::vector<int32_t> members(int32_t q) {
    const EventQueues& s = EventQueue.queues;
    return std::vector<int32_t>(s.members[q], s.members[q] + s.counts[q]);
  }
};

TEST_F(Queues, AQueueHoldsFifteen) {
  for (int32_t i = 1; i <= 16; ++i) EVTaddEvent(1, -1, i);
  EXPECT_EQ(EventQueue.queues.counts[1], 15);
  EXPECT_EQ(EventQueue.queues.members[1][14], 15);
  EXPECT_EQ(EventQueue.queues.members[1][15], 0);
  EXPECT_FALSE(EVTaddEvent(5, -1, 1));
  EXPECT_FALSE(EVTaddEvent(1, -1, EVT_EVENTS));
}

TEST_F(Queues, RemovalLowersTheCounterDroppingDoesNot) {
  EVTaddEvent(1, -1, 3);  // character 3
  EXPECT_EQ(EventQueue.queues.counters[1][3], 1);
  EVTremoveAt(1, 0);
  EXPECT_EQ(EventQueue.queues.counters[1][3], 0);
  EVTaddEvent(1, -1, 3);
  EVTdropFirst(1);
  EXPECT_EQ(EventQueue.queues.counts[1], 0);
  EXPECT_EQ(EventQueue.queues.counters[1][3], 1);
  EVTdropFirst(1);  // empty: the count stays at 0
  EXPECT_EQ(EventQueue.queues.counts[1], 0);
  EVTemptyQueue(1);
  EXPECT_EQ(EventQueue.queues.counters[1][3], 0);
}

TEST_F(Queues, InsertRemoveFindAndSort) {
  for (int32_t i : {1, 2, 3, 4}) EVTaddEvent(0, -1, i);
  EVTaddEvent(0, 9, 5);
  EVTaddEvent(0, 1, 6);
  EXPECT_EQ(members(0), (std::vector<int32_t>{1, 6, 2, 3, 4, 5}));
  EVTaddEvent(0, -1, 6);
  EVTaddEvent(3, -1, 6);
  EVTremoveEvent(6);
  EXPECT_EQ(members(0), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(members(3).empty());
  // Finding event 7: from queue 1 position 3 to the next, then to the end.
  for (int32_t i : {7, 1, 1, 2, 7}) EVTaddEvent(1, -1, i);
  EVTaddEvent(4, -1, 7);
  REGset(10, 1);
  REGset(11, 3);
  EVTfindMember(10, 11, 7, false);
  EXPECT_EQ(REGget(10), 1);
  EXPECT_EQ(REGget(11), 4);
  EVTfindMember(10, 11, 7, false);
  EXPECT_EQ(REGget(10), 4);
  EXPECT_EQ(REGget(11), 0);
  EVTfindMember(10, 11, 7, false);
  EXPECT_EQ(REGget(10), -1);
  EXPECT_EQ(REGget(11), -1);
  // By id: event 2 has id 102.
  REGset(10, -1);
  REGset(11, -1);
  EVTfindMember(10, 11, 102, true);
  EXPECT_EQ(REGget(10), 0);
  EXPECT_EQ(REGget(11), 1);
  EVTremoveEventId(102);
  EXPECT_EQ(members(1), (std::vector<int32_t>{7, 1, 1, 7}));
  // Priorities 5, 9, 5 on indices 4, 2, 1 sort to 2, 1, 4; countdowns move with them.
  EVTemptyQueue(-1);
  EventTables.events[4].priority = 5;
  EventTables.events[2].priority = 9;
  EventTables.events[1].priority = 5;
  EventTables.events[2].duration = 7;
  for (int32_t i : {4, 2, 1}) EVTaddEvent(2, -1, i);
  EVTsortQueues();
  EXPECT_EQ(members(2), (std::vector<int32_t>{2, 1, 4}));
  EXPECT_EQ(EventQueue.queues.countdowns[2][0], 7);
}

TEST_F(Queues, TheTurnStepQueuesArmedEventsByChance) {
  EventTables.reset();
  EventDef& a = event(1, 3, 2);
  a.triggerReg = 300;
  a.queue = 2;
  a.chance = 100;
  EventDef& b = event(2, 3, 0);
  b.triggerReg = 301;
  b.queue = 0x305;  // a queue byte of 5 names no queue
  b.chance = 100;
  REGset(300, 0x100);  // low byte 0
  REGset(301, 1);
  REGset(90, 12345);
  EVTturn(90, 1);
  EXPECT_EQ(EventQueue.queues.counts[2], 0);
  EXPECT_EQ(REGget(90), 12345);  // no candidate, no draw
  REGset(300, 0x80);  // low byte -128
  EVTturn(90, 1);
  EXPECT_EQ(EventQueue.queues.counts[2], 0);
  REGset(300, 0x7F);
  EVTturn(90, 1);
  EXPECT_EQ(members(2), (std::vector<int32_t>{0}));
  uint32_t after = 0;
  drawFrom(12345, 100, &after);
  EXPECT_EQ(static_cast<uint32_t>(REGget(90)), after);
  // Already queued: no draw. The countdown of 2 runs out on the second following turn.
  EVTturn(90, 1);
  EXPECT_EQ(static_cast<uint32_t>(REGget(90)), after);
  EXPECT_EQ(members(2), (std::vector<int32_t>{0}));
  REGset(300, 0);
  EVTturn(90, 1);
  EXPECT_EQ(members(2), (std::vector<int32_t>{}));
  EXPECT_EQ(EventQueue.queues.counters[2][3], 0);
  // A chance of 0 draws and never queues; the per-character limit counts the queue's members.
  REGset(300, 1);
  a.chance = 0;
  EVTturn(90, 0);
  EXPECT_EQ(EventQueue.queues.counts[2], 0);
  EXPECT_NE(static_cast<uint32_t>(REGget(90)), after);
  a.chance = 100;
  a.perCharLimit = 1;
  EVTaddEvent(2, -1, 1);
  EVTdropFirst(2);  // the counter stays at 1
  EVTturn(90, 0);
  EXPECT_EQ(EventQueue.queues.counts[2], 0);
}

TEST_F(Queues, PageStateBytesRoundTripAndBadBlocksAreRefused) {
  EVTaddEvent(2, -1, 5);
  EVTaddEvent(2, -1, 6);
  std::vector<uint8_t> bytes(sizeof(EventQueues));
  EVTqueuesToBytes(bytes.data());
  // Members first, then the counts, the counters and the countdowns.
  EXPECT_EQ(bytes[2 * 64], 5);
  EXPECT_EQ(bytes[320 + 2 * 4], 2);
  EXPECT_EQ(bytes[340 + (2 * 64 + 1) * 4], 1);  // character 1 of queue 2 (event 5)
  EVTemptyQueue(-1);
  ASSERT_TRUE(EVTqueuesFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(members(2), (std::vector<int32_t>{5, 6}));
  DiagCapture diag;
  std::vector<uint8_t> bad = bytes;
  bad[320 + 2 * 4] = 17;
  EXPECT_FALSE(EVTqueuesFromBytes(bad.data(), bad.size()));
  bad = bytes;
  bad[2 * 64 + 3] = 0x80;  // a member of -2147483643
  EXPECT_FALSE(EVTqueuesFromBytes(bad.data(), bad.size()));
  EXPECT_FALSE(EVTqueuesFromBytes(bytes.data(), bytes.size() - 4));
  EXPECT_EQ(members(2), (std::vector<int32_t>{5, 6}));
  EXPECT_FALSE(diag.lines.empty());
}

}  // namespace
