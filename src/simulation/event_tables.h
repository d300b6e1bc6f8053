// The town's event tables: characters with their icon animations, map locations with their
// hit-mask colours, and event definitions. Memory only: scripts define them again after a load.
#pragma once
#include <cstdint>
#include <cstring>

enum : int32_t {
  EVT_CHARACTERS = 16,
  EVT_LOCATIONS = 128,
  EVT_EVENTS = 1024,
  EVT_NAME_BYTES = 32,
  EVT_FRAMES = 16,
};

struct EventCharacter {
  int32_t id;
  char name[EVT_NAME_BYTES];
  int32_t anim[2][EVT_FRAMES][2];  // set, frame, {image, duration}
};

struct EventLocation {
  int32_t id;
  char name[EVT_NAME_BYTES];
  int32_t iconX, iconY, iconZ;
  int32_t pictureX, pictureY;
  int32_t reserved;
  int32_t keys[3][2];  // red, green, blue: {divisor, value}; a negative value is off
};

struct EventDef {
  char name[EVT_NAME_BYTES];
  int32_t id;
  int32_t triggerReg;
  int32_t queue;
  int32_t priority;
  int32_t locationId;
  int32_t characterId;
  int32_t perCharLimit;
  int32_t duration;
  int32_t pictureValue;
  int32_t chance;
  int32_t iconLimit;
  int32_t weights[3];
};

struct EventTablesState {
  EventCharacter characters[EVT_CHARACTERS] = {};
  int32_t characterCount = 0;
  EventLocation locations[EVT_LOCATIONS] = {};
  int32_t locationCount = 0;
  EventDef events[EVT_EVENTS] = {};
  int32_t eventCount = 0;
  void reset() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
extern EventTablesState EventTables;

// The event at an index of the table (defined or not), null outside it.
const EventDef* EVTevent(int32_t index);
// Index of the first defined record with the id, or -1.
int32_t EVTfindCharacter(int32_t id);
int32_t EVTfindLocation(int32_t id);
int32_t EVTfindEvent(int32_t id);

// Found by id or made at the count; null when the table is full.
EventCharacter* EVTdefineCharacter(int32_t id);
EventLocation* EVTdefineLocation(int32_t id);
EventDef* EVTdefineEvent(int32_t id);

// A draw below n on the shared generator with its state swapped for the one kept in reg
// (a register outside the table keeps none).
uint32_t EVTrandomIn(int32_t reg, uint32_t n);

// Op 33: fields is the eleven field registers; outcome, index and random registers after it.
void EVTreadEvent(const int32_t fields[11], int32_t outcomeReg, int32_t indexReg, int32_t randomReg);
void EVTwriteEvent(int32_t index, const int32_t fields[11]);
void EVTpackBytes(int32_t targetReg, const int32_t byteRegs[4]);
void EVTunpackBytes(int32_t sourceReg, const int32_t byteRegs[4]);
void EVTpackTrigger(int32_t eventId, const int32_t byteRegs[4]);
void EVTunpackTrigger(int32_t eventId, const int32_t byteRegs[4]);
void EVTidIndex(int32_t idReg, int32_t indexReg);
