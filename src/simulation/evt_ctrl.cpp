/*
 * Decodes one script command whose first argument picks an operation, then hands the rest to the
 * event tables, the queues, the calendar or the map. Definitions read their arguments into zeroed
 * locals before a record is looked up or made. Date operations exchange calendar fields with a run
 * of consecutive registers chosen by a bit mask, and rebuild the day window after a change. A
 * replayed page consumes the arguments but changes nothing.
 */
#include "simulation/evt_ctrl.h"

#include <cstring>

#include "script/command_api.h"
#include "script/register_file.h"
#include "simulation/calendar.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "simulation/town_map.h"

namespace {

// Shift-JIS names: the weekdays from Sunday, the six days from index 0.
const char* const kWeekdayNames[7] = {"\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93\x79"};
const char* const kRokuyoNames[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                                     "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};

// Bit 31 of the mask picks the first day of the window in place of the current day; an empty
// window gives null, and the callers then do nothing.
DayRecord* selectedDay(uint32_t mask) {
  if (mask & 0x80000000u) return Calendar.window.empty() ? nullptr : &Calendar.window[0];
  return &Calendar.current;
}

// The bit number is the field's place in this list, not in SystemTime, so reordering the list
// changes what script masks mean.
uint16_t* dateField(SystemTime& d, int bit) {
  uint16_t* fields[8] = {&d.year, &d.month, &d.day, &d.weekday, &d.hour, &d.minute, &d.second, &d.millisecond};
  return fields[bit];
}

// Registers are packed: a clear bit uses none. The weekday, bit 3, is not read and takes no
// register, though writeFields does write it. Mask 0x18 therefore reads the hour from base, but
// writes the weekday to base and the hour to base + 1.
void readFields(int32_t base, uint32_t mask) {
  DayRecord* day = selectedDay(mask);
  if (!day) return;
  int32_t reg = base;
  for (int bit : {0, 1, 2, 4, 5, 6, 7}) {
    if (!(mask & (1u << bit)) || reg >= REG_COUNT) continue;
    *dateField(day->date, bit) = static_cast<uint16_t>(REGget(reg++));
  }
}

void writeFields(int32_t base, uint32_t mask) {
  const DayRecord* day = selectedDay(mask);
  if (!day) return;
  int32_t reg = base;
  // Values that would land past the last register are dropped. The lower end is not tested here;
  // the callers exclude a negative base.
  auto put = [&reg](int32_t value) {
    if (reg < REG_COUNT) REGset(reg++, value);
  };
  // A copy is needed because dateField takes a mutable reference and the day is const here.
  SystemTime d = day->date;
  for (int bit = 0; bit < 8; ++bit)
    if (mask & (1u << bit)) put(*dateField(d, bit));
  if (mask & 0x100) put(day->rokuyo);
  if (mask & 0x200) put(day->flags);
  if ((mask & 0x400) && reg < REG_COUNT) {
    const char* name = kWeekdayNames[d.weekday % 7];
    REGstoreText(reg++, 1, name, std::strlen(name));
  }
  // This name takes two registers and is left out whole unless both fit.
  if ((mask & 0x800) && reg + 1 < REG_COUNT) {
    // The double remainder keeps the index within 0 to 5 for a negative value too: -1 gives 5.
    const char* name = kRokuyoNames[((day->rokuyo % 6) + 6) % 6];
    REGstoreText(reg, 2, name, std::strlen(name));
    reg += 2;
  }
  // Writes how many days the current day lies after the window's first day. With an empty window
  // the subtrahend is 0, so the plain day number is written.
  if (mask & 0x2000) {
    const int32_t first = Calendar.window.empty() ? 0 : CALdayNumber(Calendar.window[0].date);
    put(CALdayNumber(Calendar.current.date) - first);
  }
}

void defineCharacter(ArgCursor* cursor) {
  int32_t id = 0;
  char name[EVT_NAME_BYTES] = {};
  SCRreadArgs(cursor, id, SCRtext(name));
  if (EventCharacter* c = EVTdefineCharacter(id)) std::memcpy(c->name, name, sizeof name);
}

// The character is made here if its id is new, so an animation may be defined before the name. The
// set is checked first, so a bad one adds no record.
void defineAnimation(ArgCursor* cursor) {
  int32_t id = 0, set = 0;
  int32_t frames[EVT_FRAMES][2] = {};
  SCRreadArgs(cursor, id, set);
  for (auto& f : frames) SCRreadArgs(cursor, f[0], f[1]);
  if (set < 0 || set > 1) return;
  if (EventCharacter* c = EVTdefineCharacter(id)) std::memcpy(c->anim[set], frames, sizeof frames);
}

void defineLocation(ArgCursor* cursor) {
  int32_t id = 0;
  char name[EVT_NAME_BYTES] = {};
  // The last six values are the three divisor and value pairs: v[6] and v[7] are red, v[8] and
  // v[9] green, v[10] and v[11] blue.
  int32_t v[12] = {};
  SCRreadArgs(cursor, id, SCRtext(name));
  for (int32_t& x : v) SCRreadArg(cursor, x);
  EventLocation* l = EVTdefineLocation(id);
  if (!l) return;
  std::memcpy(l->name, name, sizeof name);
  l->iconX = v[0];
  l->iconY = v[1];
  l->iconZ = v[2];
  l->pictureX = v[3];
  l->pictureY = v[4];
  l->reserved = v[5];
  for (int k = 0; k < 3; ++k) {
    l->keys[k][0] = v[6 + 2 * k];
    l->keys[k][1] = v[7 + 2 * k];
  }
}

// The name comes before the id here, the reverse of the character and location operations.
void defineEvent(ArgCursor* cursor) {
  char name[EVT_NAME_BYTES] = {};
  int32_t id = 0;
  int32_t v[13] = {};
  SCRreadArgs(cursor, SCRtext(name), id);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  EventDef* e = EVTdefineEvent(id);
  if (!e) return;
  std::memcpy(e->name, name, sizeof name);
  e->triggerReg = v[0];
  e->queue = v[1];
  e->priority = v[2];
  e->locationId = v[3];
  e->characterId = v[4];
  e->perCharLimit = v[5];
  e->duration = v[6];
  e->pictureValue = v[7];
  e->chance = v[8];
  e->iconLimit = v[9];
  for (int k = 0; k < 3; ++k) e->weights[k] = v[10 + k];
}

template <size_t N>
void readInts(ArgCursor* cursor, int32_t (&v)[N]) {
  for (int32_t& x : v) SCRreadArg(cursor, x);
}

void openCalendar() {
  // Opening discards the earlier definitions, so a script has to run this operation before it
  // defines its records. The event queues are not touched.
  EventTables.reset();
  Calendar.folder = "Dat";
  CALopen(&Calendar, SystemTime{2005, 3, 0, 31, 0, 0, 0, 0}, SystemTime{2005, 3, 0, 15, 0, 0, 0, 0});
}

}  // namespace

// The order matters: register values replace the date fields first, the deltas are added to those,
// and the days are rebuilt before the result is written back. A negative base moves the dates
// without touching registers.
void EVTdateMove(int32_t base, uint32_t mask, int32_t firstDayDelta, int32_t dayDelta, int32_t minuteDelta) {
  if (!Calendar.open || Calendar.window.empty()) return;
  if (base >= 0) readFields(base, mask);
  SystemTime& first = Calendar.window[0].date;
  // The sum is cut to 16 bits: day 3 with a delta of -5 reaches CALnormalise as 65534.
  first.day = static_cast<uint16_t>(first.day + firstDayDelta);
  CALnormalise(&first);
  SystemTime& now = Calendar.current.date;
  now.day = static_cast<uint16_t>(now.day + dayDelta);
  now.minute = static_cast<uint16_t>(now.minute + minuteDelta);
  CALnormalise(&now);
  CALbuildDays(&Calendar, 0);
  if (base >= 0) writeFields(base, mask);
}

void EVTdateSet(int32_t base, uint32_t mask) {
  if (!Calendar.open || base < 0) return;
  readFields(base, mask);
  CALbuildDays(&Calendar, 0);
  writeFields(base, mask);
}

void EVTdateRead(int32_t base, uint32_t mask) {
  if (!Calendar.open || base < 0) return;
  writeFields(base, mask);
}

// Writes source positions, not values, from the greatest value down; a tie goes to the lower
// position. Values 5, 9, 9 give 1, 2, 0. Bit 4j + 1 of exclude leaves out position j, so 0x20
// turns that into 2, 0, -1. Values of -999999 or less get no rank, and at most eight are handled.
void EVTrank(int32_t destBase, int32_t sourceBase, int32_t count, uint32_t exclude) {
  if (count <= 0) return;
  const int32_t n = count < 8 ? count : 8;
  int32_t values[8] = {};
  bool taken[8] = {};
  // The sources are read in full before the first result is written, so the two register ranges
  // may overlap.
  for (int32_t j = 0; j < n; ++j) {
    values[j] = REGget(sourceBase + j);
    taken[j] = (exclude >> (4 * j + 1)) & 1;
  }
  for (int32_t i = 0; i < n; ++i) {
    int32_t winner = -1;
    for (int32_t j = 0; j < n; ++j)
      if (!taken[j] && values[j] > -999999 && (winner < 0 || values[j] > values[winner])) winner = j;
    REGset(destBase + i, winner);
    if (winner >= 0) taken[winner] = true;
  }
}

void EVTcmdEvtCtrl(ArgCursor* cursor) {
  int32_t op = -1;
  SCRreadArgs(cursor, op);
  // The guard comes after the op is read but before any state changes; the remaining arguments
  // still have to be consumed.
  if (SCRreplayGuard()) {
    SCRskipRest(cursor);
    return;
  }
  switch (op) {
    case 0: openCalendar(); break;
    case 1: defineCharacter(cursor); break;
    case 2: defineAnimation(cursor); break;
    case 3: defineLocation(cursor); break;
    case 4: defineEvent(cursor); break;
    case 16: {
      int32_t q = 0;
      SCRreadArgs(cursor, q);
      if (q < EVT_QUEUES) EVTemptyQueue(q);
      break;
    }
    case 17: {
      int32_t q = -1, p = -1;
      SCRreadArgs(cursor, q, p);
      EVTremoveAt(q, p);
      break;
    }
    case 18:
    case 19: {
      int32_t value = 0;
      SCRreadArgs(cursor, value);
      op == 18 ? EVTremoveEvent(value) : EVTremoveEventId(value);
      break;
    }
    case 21: {
      int32_t reg = -1, q = -1, p = -1;
      SCRreadArgs(cursor, reg, q, p);
      EVTreadMember(reg, q, p);
      break;
    }
    case 22:
    case 23: {
      int32_t qr = -1, pr = -1, value = 0;
      SCRreadArgs(cursor, qr, pr, value);
      EVTfindMember(qr, pr, value, op == 23);
      break;
    }
    case 24:
    case 25:
    case 28:
    case 29: {
      int32_t q = -1, p = -1, value = -1;
      if (op >= 28)
        SCRreadArgs(cursor, q, p, value);
      else
        SCRreadArgs(cursor, q, value);
      // A negative position means append to EVTaddEvent, so the inserting ops 28 and 29 must
      // reject it here.
      if (op >= 28 && (p < 0 || p >= EVT_QUEUE_SLOTS)) break;
      const bool byId = op == 25 || op == 29;
      // Ops 25 and 29 look the event up by id, the others take a table index. Index 0 is refused
      // as a direct value, so the first event can be queued only through its id.
      const int32_t index = byId ? (value >= 0 ? EVTfindEvent(value) : -1) : (value > 0 ? value : -1);
      if (index >= 0) EVTaddEvent(q, op >= 28 ? p : -1, index);
      break;
    }
    case 31: CALclose(&Calendar); break;
    case 32: {
      int32_t reg = -1, reseed = 0;
      SCRreadArgs(cursor, reg, reseed);
      EVTseedRegister(reg, reseed);
      break;
    }
    case 33: {
      int32_t fields[11], outcome = -1, index = -1, random = -1;
      // Each field starts at -1, which names no register.
      for (int32_t& f : fields) f = -1;
      readInts(cursor, fields);
      SCRreadArgs(cursor, outcome, index, random);
      EVTreadEvent(fields, outcome, index, random);
      break;
    }
    case 34: {
      int32_t index = -1, fields[11];
      for (int32_t& f : fields) f = -1;
      SCRreadArgs(cursor, index);
      readInts(cursor, fields);
      EVTwriteEvent(index, fields);
      break;
    }
    case 35:
    case 36:
    case 37:
    case 38: {
      int32_t first = -1, bytes[4] = {-1, -1, -1, -1};
      SCRreadArgs(cursor, first);
      readInts(cursor, bytes);
      if (op == 35) EVTpackBytes(first, bytes);
      if (op == 36) EVTunpackBytes(first, bytes);
      if (op == 37) EVTpackTrigger(first, bytes);
      if (op == 38) EVTunpackTrigger(first, bytes);
      break;
    }
    case 39: {
      int32_t idReg = -1, indexReg = -1;
      SCRreadArgs(cursor, idReg, indexReg);
      EVTidIndex(idReg, indexReg);
      break;
    }
    case 48: {
      int32_t reg = -1, countdown = 0;
      SCRreadArgs(cursor, reg, countdown);
      EVTturn(reg, countdown);
      break;
    }
    case 49: EVTsortQueues(); break;
    case 50: {
      int32_t reg = -1, q = -1;
      SCRreadArgs(cursor, reg, q);
      EVTreadFirst(reg, q);
      break;
    }
    case 51: {
      int32_t q = -1;
      SCRreadArgs(cursor, q);
      EVTdropFirst(q);
      break;
    }
    case 64: {
      int32_t base = -1, mask = 0, first = 0, day = 0, minute = 0;
      SCRreadArgs(cursor, base, mask, first, day, minute);
      // The mask is read as a signed argument; the cast keeps its bit 31, which selects the
      // window's first day.
      EVTdateMove(base, static_cast<uint32_t>(mask), first, day, minute);
      break;
    }
    case 65:
    case 66: {
      int32_t base = -1, mask = 0;
      SCRreadArgs(cursor, base, mask);
      op == 65 ? EVTdateSet(base, static_cast<uint32_t>(mask)) : EVTdateRead(base, static_cast<uint32_t>(mask));
      break;
    }
    case 240: EVTbuildMap(); break;
    case 241: {
      int32_t stateReg = -1, selected = -1;
      // Three arguments between the state register and the selection are read past.
      SCRreadArgs(cursor, stateReg, SCRskip, SCRskip, SCRskip, selected);
      EVTmapStep(stateReg, selected);
      break;
    }
    case 242: {
      int32_t r[6] = {-1, -1, -1, -1, -1, -1};
      readInts(cursor, r);
      EVTmapHitTest(r[0], r[1], r[2], r[3], r[4], r[5]);
      break;
    }
    case 248: {
      int32_t dest = -1, source = -1, count = 0, exclude = 0;
      SCRreadArgs(cursor, dest, source, count, exclude);
      EVTrank(dest, source, count, static_cast<uint32_t>(exclude));
      break;
    }
    default: break;
  }
  SCRskipRest(cursor);
}
