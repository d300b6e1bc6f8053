/*
 * Keeps the town's characters, locations and events in fixed arrays inside one shared state, and
 * moves event data to and from script registers. Records are found by a linear search on id;
 * defining reuses a match or appends at the count. The register functions work on defined events,
 * addressed by index or by id. Outcomes are drawn from a generator state that can live in a
 * register.
 */
#include "simulation/event_tables.h"

#include <cstring>

#include "script/math.h"
#include "script/register_file.h"

EventTablesState EventTables;

namespace {

template <typename Record, int32_t N>
int32_t findById(const Record (&table)[N], int32_t count, int32_t id) {
  for (int32_t i = 0; i < count && i < N; ++i)
    if (table[i].id == id) return i;
  return -1;
}

// A known id gives back its record with the other fields untouched, even when the table is full.
template <typename Record, int32_t N>
Record* define(Record (&table)[N], int32_t& count, int32_t id) {
  int32_t at = findById(table, count, id);
  if (at < 0) at = count;
  if (at >= N) return nullptr;
  if (at == count) ++count;
  table[at].id = id;
  return &table[at];
}

bool validReg(int32_t reg) { return reg >= 0 && reg < REG_COUNT; }

}  // namespace

const EventDef* EVTevent(int32_t index) {
  return index >= 0 && index < EVT_EVENTS ? &EventTables.events[index] : nullptr;
}
int32_t EVTfindCharacter(int32_t id) { return findById(EventTables.characters, EventTables.characterCount, id); }
int32_t EVTfindLocation(int32_t id) { return findById(EventTables.locations, EventTables.locationCount, id); }
int32_t EVTfindEvent(int32_t id) { return findById(EventTables.events, EventTables.eventCount, id); }

EventCharacter* EVTdefineCharacter(int32_t id) {
  return define(EventTables.characters, EventTables.characterCount, id);
}
EventLocation* EVTdefineLocation(int32_t id) { return define(EventTables.locations, EventTables.locationCount, id); }
EventDef* EVTdefineEvent(int32_t id) { return define(EventTables.events, EventTables.eventCount, id); }

uint32_t EVTrandomIn(int32_t reg, uint32_t n) {
  // The shared state is put back after the draw, so this call does not advance it. With reg
  // outside the table, even the draw's own step is undone.
  const uint32_t saved = Math.RandState;
  const bool kept = validReg(reg);
  if (kept) Math.RandState = static_cast<uint32_t>(REGget(reg));
  const uint32_t r = MTHrandom(n);
  if (kept) REGset(reg, static_cast<int32_t>(Math.RandState));
  Math.RandState = saved;
  return r;
}

void EVTreadEvent(const int32_t fields[11], int32_t outcomeReg, int32_t indexReg, int32_t randomReg) {
  int32_t index = indexReg >= 0 ? REGget(indexReg) : 0;
  if (index < 0) index = 0;
  // An index past the last event, which includes index 0 of an empty table, puts -1 in the index
  // register and leaves the field and outcome registers alone.
  if (index >= EventTables.eventCount) {
    REGset(indexReg, -1);
    return;
  }
  const EventDef& e = EventTables.events[index];
  if (validReg(fields[0])) REGwriteText(fields[0], e.name);
  const int32_t values[10] = {e.id,         e.triggerReg, e.queue,      e.priority,   e.locationId,
                              e.characterId, e.pictureValue, e.weights[0], e.weights[1], e.weights[2]};
  for (int k = 0; k < 10; ++k) REGset(fields[k + 1], values[k]);
  if (outcomeReg >= 0) {
    // Weights are taken off the draw in turn until it falls below zero: with 50, 30 and 20, a draw
    // of 60 leaves 10, then -20, so the outcome is 1. Three zero weights give outcome 3.
    const uint32_t total =
        static_cast<uint32_t>(e.weights[0]) + static_cast<uint32_t>(e.weights[1]) + static_cast<uint32_t>(e.weights[2]);
    int64_t r = EVTrandomIn(randomReg, total);
    int32_t outcome = 3;
    for (int k = 0; k < 3; ++k) {
      r -= e.weights[k];
      if (r < 0) {
        outcome = k;
        break;
      }
    }
    REGset(outcomeReg, outcome);
  }
  REGset(indexReg, index);
}

// The id may change here without a check for duplicates. EVTfindEvent then returns the lowest
// matching index, while the trigger functions visit each match.
void EVTwriteEvent(int32_t index, const int32_t fields[11]) {
  if (index < 0 || index >= EventTables.eventCount) return;
  EventDef& e = EventTables.events[index];
  if (validReg(fields[0])) {
    char name[EVT_NAME_BYTES] = {};
    REGreadText(fields[0], name, sizeof name);
    std::memcpy(e.name, name, sizeof name);
  }
  int32_t* targets[10] = {&e.id,         &e.triggerReg,   &e.queue,       &e.priority,    &e.locationId,
                          &e.characterId, &e.pictureValue, &e.weights[0], &e.weights[1], &e.weights[2]};
  for (int k = 0; k < 10; ++k) REGtryGet(fields[k + 1], targets[k]);
}

void EVTpackBytes(int32_t targetReg, const int32_t byteRegs[4]) {
  int32_t value = 0;
  if (!REGtryGet(targetReg, &value)) return;
  uint32_t v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) {
    int32_t b = 0;
    if (!REGtryGet(byteRegs[k], &b)) continue;
    // Byte k replaces bits 8k to 8k+7: 0xAB at k = 1 turns 0x11223344 into 0x1122AB44.
    v = (v & ~(0xFFu << (8 * k))) | ((static_cast<uint32_t>(b) & 0xFF) << (8 * k));
  }
  REGset(targetReg, static_cast<int32_t>(v));
}

void EVTunpackBytes(int32_t sourceReg, const int32_t byteRegs[4]) {
  int32_t value = 0;
  if (!REGtryGet(sourceReg, &value)) return;
  // Bytes come out signed, so 0xFF is written as -1.
  for (int k = 0; k < 4; ++k)
    REGset(byteRegs[k], static_cast<int8_t>(static_cast<uint32_t>(value) >> (8 * k) & 0xFF));
}

void EVTpackTrigger(int32_t eventId, const int32_t byteRegs[4]) {
  for (int32_t i = 0; i < EventTables.eventCount; ++i) {
    const EventDef& e = EventTables.events[i];
    if (e.id == eventId && e.triggerReg >= 0) EVTpackBytes(e.triggerReg, byteRegs);
  }
}

void EVTunpackTrigger(int32_t eventId, const int32_t byteRegs[4]) {
  for (int32_t i = 0; i < EventTables.eventCount; ++i) {
    const EventDef& e = EventTables.events[i];
    if (e.id == eventId && e.triggerReg >= 0) EVTunpackBytes(e.triggerReg, byteRegs);
  }
}

// Fills in the missing half of the pair: with id 70 at index 3, both (-1, 3) and (70, -1) become
// (70, 3). An id that is not found leaves the index negative.
void EVTidIndex(int32_t idReg, int32_t indexReg) {
  int32_t id = idReg >= 0 ? REGget(idReg) : -1;
  int32_t index = indexReg >= 0 ? REGget(indexReg) : -1;
  if (id < 0 && index >= 0 && index < EventTables.eventCount) id = EventTables.events[index].id;
  if (index < 0) {
    const int32_t found = EVTfindEvent(id);
    if (found >= 0) index = found;
  }
  REGset(idReg, id);
  REGset(indexReg, index);
}
