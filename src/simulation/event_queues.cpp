/*
 * Holds queues of pending events in the shared EventQueue state, where a member's event index and
 * its countdown sit at the same position of two parallel arrays. Counters per queue and character
 * back the limit that EVTturn applies. Each turn first ages and expires members, then admits
 * triggered events by chance through EVTaddEvent; other calls insert, find, sort, read and remove
 * members, several of them answering through registers. The event tables must be loaded before
 * queues are filled or restored, because members are checked against them.
 */
#include "simulation/event_queues.h"

#include <utility>

#include "host/bytes.h"
#include "host/diag.h"
#include "script/math.h"
#include "script/register_file.h"
#include "simulation/event_tables.h"

EventQueueState EventQueue;

namespace {

EventQueues& Q() { return EventQueue.queues; }

bool validQueue(int32_t q) { return q >= 0 && q < EVT_QUEUES; }

int32_t characterOf(int32_t index) {
  const EventDef* e = EVTevent(index);
  const int32_t c = e ? e->characterId : -1;
  return c >= 0 && c < EVT_QUEUE_CHARACTERS ? c : -1;
}

void shiftDown(int32_t q, int32_t position) {
  EventQueues& s = Q();
  int32_t& count = s.counts[q];
  for (int32_t i = position; i + 1 < count && i + 1 < EVT_QUEUE_SLOTS; ++i) {
    s.members[q][i] = s.members[q][i + 1];
    s.countdowns[q][i] = s.countdowns[q][i + 1];
  }
  if (count > 0) --count;
  s.members[q][count] = 0;
  s.countdowns[q][count] = 0;
}

bool isMember(int32_t q, int32_t index) {
  for (int32_t i = 0; i < Q().counts[q]; ++i)
    if (Q().members[q][i] == index) return true;
  return false;
}

int32_t priorityOf(int32_t index) {
  const EventDef* e = EVTevent(index);
  return e ? e->priority : 0;
}

}  // namespace

void EVTemptyQueue(int32_t q) {
  EventQueues& s = Q();
  for (int32_t k = 0; k < EVT_QUEUES; ++k) {
    if (q >= 0 && k != q) continue;
    for (int32_t i = 0; i < EVT_QUEUE_SLOTS; ++i) s.members[k][i] = s.countdowns[k][i] = 0;
    for (int32_t c = 0; c < EVT_QUEUE_CHARACTERS; ++c) s.counters[k][c] = 0;
    s.counts[k] = 0;
  }
}

void EVTremoveAt(int32_t q, int32_t position) {
  if (!validQueue(q) || position < 0 || position >= EVT_QUEUE_SLOTS || position >= Q().counts[q]) return;
  // The character is looked up before shiftDown, which overwrites this slot.
  const int32_t c = characterOf(Q().members[q][position]);
  if (c >= 0) --Q().counters[q][c];
  shiftDown(q, position);
}

void EVTremoveEvent(int32_t index) {
  if (index <= 0) return;
  // A removal moves the next member into slot i, so i advances only when nothing was removed;
  // otherwise the second of two equal neighbours would be missed.
  for (int32_t q = 0; q < EVT_QUEUES; ++q)
    for (int32_t i = 0; i < Q().counts[q];)
      if (Q().members[q][i] == index)
        EVTremoveAt(q, i);
      else
        ++i;
}

void EVTremoveEventId(int32_t id) {
  if (id <= 0) return;
  for (int32_t q = 0; q < EVT_QUEUES; ++q)
    for (int32_t i = 0; i < Q().counts[q];) {
      const EventDef* e = EVTevent(Q().members[q][i]);
      if (e && e->id == id)
        EVTremoveAt(q, i);
      else
        ++i;
    }
}

void EVTreadMember(int32_t reg, int32_t q, int32_t position) {
  if (reg < 0 || !validQueue(q) || position < 0 || position >= EVT_QUEUE_SLOTS) return;
  REGset(reg, Q().members[q][position]);
}

void EVTfindMember(int32_t queueReg, int32_t positionReg, int32_t value, bool byId) {
  if (value <= 0) return;
  // A register number below 0 starts the search at the front and receives nothing.
  int32_t s = queueReg >= 0 ? REGget(queueReg) : 0;
  if (s < 0) s = 0;
  // The registers hold the last hit, so a repeated call goes on behind it: after queue 1, position
  // 2 the search starts at queue 1, position 3, and later queues start at 0. A miss writes -1 to
  // both, which makes the next call start over.
  const int32_t prev = positionReg >= 0 ? REGget(positionReg) : -1;
  int32_t t = prev < 0 ? 0 : prev + 1;
  for (int32_t q = s; q < EVT_QUEUES; ++q, t = 0) {
    for (int32_t i = t; i < Q().counts[q]; ++i) {
      const int32_t m = Q().members[q][i];
      const EventDef* e = EVTevent(m);
      if (byId ? (e && e->id == value) : m == value) {
        if (queueReg >= 0) REGset(queueReg, q);
        if (positionReg >= 0) REGset(positionReg, i);
        return;
      }
    }
  }
  if (queueReg >= 0) REGset(queueReg, -1);
  if (positionReg >= 0) REGset(positionReg, -1);
}

bool EVTaddEvent(int32_t q, int32_t position, int32_t index) {
  if (!validQueue(q) || !EVTevent(index)) return false;
  EventQueues& s = Q();
  int32_t& count = s.counts[q];
  if (count >= EVT_QUEUE_USED) return false;
  int32_t at = count;
  // A position outside the present members appends. Inserting copies from the back, so no member
  // is overwritten before it has moved: with three members and position 1, slots 2 and 1 go to 3
  // and 2.
  if (position >= 0 && position < count) {
    for (int32_t i = count; i > position; --i) {
      s.members[q][i] = s.members[q][i - 1];
      s.countdowns[q][i] = s.countdowns[q][i - 1];
    }
    at = position;
  }
  s.members[q][at] = index;
  s.countdowns[q][at] = EVTevent(index)->duration;
  ++count;
  const int32_t c = characterOf(index);
  if (c >= 0) ++s.counters[q][c];
  return true;
}

void EVTseedRegister(int32_t reg, int32_t reseed) {
  if (reseed) MTHseedRandom();
  if (reg >= 0) REGset(reg, static_cast<int32_t>(Math.RandState));
}

void EVTturn(int32_t randomReg, int32_t countdown) {
  EventQueues& s = Q();
  // Ageing comes first, so events admitted further down start with their full duration. A
  // countdown that starts at 0 or less is not lowered and does not expire here.
  if (countdown) {
    for (int32_t q = 0; q < EVT_QUEUES; ++q)
      for (int32_t i = 0; i < s.counts[q];) {
        if (s.countdowns[q][i] > 0 && --s.countdowns[q][i] == 0)
          EVTremoveAt(q, i);
        else
          ++i;
      }
  }
  for (int32_t e = 0; e < EventTables.eventCount; ++e) {
    const EventDef& ev = EventTables.events[e];
    int32_t trigger = 0;
    // Only the low byte counts, read as signed: 1 to 127 passes, while 0 and 128 to 255 block the
    // event.
    if (ev.triggerReg < 0 || !REGtryGet(ev.triggerReg, &trigger) || static_cast<int8_t>(trigger & 0xFF) <= 0) continue;
    const int32_t q = static_cast<int8_t>(ev.queue & 0xFF);
    if (!validQueue(q) || isMember(q, e)) continue;
    const int32_t c = characterOf(e);
    if (c >= 0 && ev.perCharLimit >= 0 && s.counters[q][c] >= ev.perCharLimit) continue;
    if (s.counts[q] >= EVT_QUEUE_USED) continue;
    // The draw comes before the test for chance <= 0, so it is made even for events that cannot
    // pass. That test is still needed, since a negative chance turns into a huge unsigned number.
    if (EVTrandomIn(randomReg, 100) >= static_cast<uint32_t>(ev.chance) || ev.chance <= 0) continue;
    EVTaddEvent(q, -1, e);
  }
}

void EVTsortQueues() {
  EventQueues& s = Q();
  for (int32_t q = 0; q < EVT_QUEUES; ++q) {
    const int32_t count = s.counts[q];
    for (int32_t i = 0; i + 1 < count; ++i) {
      int32_t best = i;
      for (int32_t j = i + 1; j < count; ++j) {
        const int32_t a = s.members[q][j], b = s.members[q][best];
        // Higher priority comes first and equal priorities go by the lower event index, so the
        // result does not depend on the order in which members joined.
        if (priorityOf(a) > priorityOf(b) || (priorityOf(a) == priorityOf(b) && a < b)) best = j;
      }
      std::swap(s.members[q][i], s.members[q][best]);
      std::swap(s.countdowns[q][i], s.countdowns[q][best]);
    }
  }
}

void EVTreadFirst(int32_t reg, int32_t q) {
  if (reg < 0 || !validQueue(q)) return;
  REGset(reg, Q().counts[q] > 0 ? Q().members[q][0] : -1);
}

void EVTdropFirst(int32_t q) {
  if (!validQueue(q) || Q().counts[q] <= 0) return;
  shiftDown(q, 0);
}

void EVTqueuesToBytes(uint8_t out[sizeof(EventQueues)]) {
  // The structure is walked as 32-bit words, so it has to stay made of 4-byte fields; readQueues
  // fills it in the same word order.
  const auto* words = reinterpret_cast<const int32_t*>(&Q());
  for (size_t i = 0; i < sizeof(EventQueues) / 4; ++i) HOSTwriteU32(out + 4 * i, static_cast<uint32_t>(words[i]));
}

namespace {

// The saved queues, when they are the record's size and every member is an event.
bool readQueues(const uint8_t* in, size_t size, EventQueues& loaded) {
  if (!in || size != sizeof(EventQueues)) {
    DIAGreport("simulation", "event queues of the saved page: %zu bytes, not %zu; refused", size,
               sizeof(EventQueues));
    return false;
  }
  loaded = EventQueues{};
  auto* words = reinterpret_cast<int32_t*>(&loaded);
  for (size_t i = 0; i < sizeof(EventQueues) / 4; ++i) words[i] = HOSTreadI32(in + 4 * i);
  for (int32_t q = 0; q < EVT_QUEUES; ++q) {
    bool bad = loaded.counts[q] < 0 || loaded.counts[q] > EVT_QUEUE_SLOTS;
    // Slots past the count are checked too. Emptied ones hold 0, so event 0 has to exist for such
    // a page to be accepted.
    for (int32_t i = 0; i < EVT_QUEUE_SLOTS && !bad; ++i) bad = !EVTevent(loaded.members[q][i]);
    if (bad) {
      DIAGreport("simulation", "event queue %d of the saved page is out of range; refused", q);
      return false;
    }
  }
  return true;
}

}  // namespace

bool EVTqueuesCheckBytes(const uint8_t* in, size_t size) {
  EventQueues loaded;
  return readQueues(in, size, loaded);
}

bool EVTqueuesFromBytes(const uint8_t* in, size_t size) {
  EventQueues loaded;
  if (!readQueues(in, size, loaded)) return false;
  // The live queues are replaced only after the whole record has passed, so a refused page leaves
  // them unchanged.
  Q() = loaded;
  return true;
}
