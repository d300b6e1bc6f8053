// The five event queues with their countdowns and per-character counters, and the turn step.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int32_t {
  EVT_QUEUES = 5,
  EVT_QUEUE_SLOTS = 16,
  EVT_QUEUE_USED = 15,
  EVT_QUEUE_CHARACTERS = 64,
};

// The page state's record, field for field in its order.
struct EventQueues {
  int32_t members[EVT_QUEUES][EVT_QUEUE_SLOTS];
  int32_t counts[EVT_QUEUES];
  int32_t counters[EVT_QUEUES][EVT_QUEUE_CHARACTERS];
  int32_t countdowns[EVT_QUEUES][EVT_QUEUE_SLOTS];
};
static_assert(offsetof(EventQueues, counts) == 320);
static_assert(offsetof(EventQueues, counters) == 340);
static_assert(offsetof(EventQueues, countdowns) == 1620);
static_assert(sizeof(EventQueues) == 1940);

struct EventQueueState {
  EventQueues queues = {};
  void reset() { *this = EventQueueState{}; }
};
extern EventQueueState EventQueue;

void EVTemptyQueue(int32_t q);
void EVTremoveAt(int32_t q, int32_t position);
void EVTremoveEvent(int32_t index);
void EVTremoveEventId(int32_t id);
void EVTreadMember(int32_t reg, int32_t q, int32_t position);
void EVTfindMember(int32_t queueReg, int32_t positionReg, int32_t value, bool byId);
// Appends (position < 0) or inserts an event; false when refused.
bool EVTaddEvent(int32_t q, int32_t position, int32_t index);
void EVTseedRegister(int32_t reg, int32_t reseed);
void EVTturn(int32_t randomReg, int32_t countdown);
void EVTsortQueues();
void EVTreadFirst(int32_t reg, int32_t q);
void EVTdropFirst(int32_t q);

// The page state's bytes (little-endian, the record's layout) and back. A block of another
// size, a count above 16 or a member outside the event table is refused whole: false, and
// the queues stay as they were.
void EVTqueuesToBytes(uint8_t out[sizeof(EventQueues)]);
bool EVTqueuesFromBytes(const uint8_t* in, size_t size);
// The same checks, nothing taken.
bool EVTqueuesCheckBytes(const uint8_t* in, size_t size);
