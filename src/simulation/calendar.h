// The simulation's calendar: the current date and a window of shown days, the plans of the
// four plan files, their recurrence rules and the day flags and plan lists of each day.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "simulation/astronomy.h"

enum : int32_t {
  PLAN_KIND_CODE = 0xFF,
  PLAN_SPECIAL = 0x100,
  PLAN_EARLY = 0x400,
  PLAN_DAY_FLAGS = 0x00F00000,
  PLAN_FILE_FLAGS = 0x0F000000,
  PLAN_CANCELLED = 0x40000000,
  PLAN_NAME_BYTES = 32,
  PLAN_FIELDS = 14,
};

struct PlanRecord {
  int32_t kind = 0;
  SystemTime date{};  // the weekday as the file states it (0..7)
  int32_t values[3] = {};
  char name[PLAN_NAME_BYTES] = {};
  bool hasText = false;
  std::string text;
};

struct DayRecord {
  SystemTime date{};
  int32_t rokuyo = 0;
  int32_t flags = 0;
  std::vector<int32_t> matches;  // plan indices in time-of-day order
  int32_t special = 0;
};

struct CalendarState {
  int32_t open = 0;
  std::vector<PlanRecord> plans;
  DayRecord current;
  int32_t windowCount = 0;
  std::vector<DayRecord> window;
  std::string folder;
  LunarDate lunar{};
  void reset() { *this = CalendarState{}; }
};
extern CalendarState Calendar;

int CALisLeapYear(int32_t year);
int32_t CALdaysInMonth(const SystemTime& date);
int32_t CALdayNumber(const SystemTime& date);
// Every field into range (month, then the carries from the millisecond up, then the day),
// years clamped to 1..9999, the weekday set. The fields below the year count as signed
// 16-bit, so a delta that went below 0 borrows. 0 for a null date.
int CALnormalise(SystemTime* date);
int CALaddDays(SystemTime* date, int32_t n);

int CALopen(CalendarState* cal, const SystemTime& firstDay, const SystemTime& current);
int CALclose(CalendarState* cal);
int CALbuildDays(CalendarState* cal, int32_t offset);
int CALmatchPlans(DayRecord* day, const CalendarState* cal, const DayRecord* prev, const DayRecord* next);
int CALclearDay(DayRecord* day);
// True when the plan falls on the day; flagsSoFar are the day's flags from the plans before it.
bool CALplanFalls(const PlanRecord& plan, const SystemTime& day, int32_t flagsSoFar, const DayRecord* prev,
                  const DayRecord* next);

// Plans from text (NUL-terminated Shift-JIS), each given the file flag; the count appended.
int32_t CALparsePlans(CalendarState* cal, const char* text, int32_t fileFlag);
int CALloadPlanFile(CalendarState* cal, const char* name, int32_t fileFlag);
int CALappendPlan(int32_t* index, CalendarState* cal, const PlanRecord& record);
void CALclearPlans(CalendarState* cal);
void CALfreePlans(CalendarState* cal);

// The plan files' field readers: each returns the position after the field and the white
// space and comments behind it (a comma is left to the caller).
const char* CALcsvSkipField(const char* pos);
const char* CALcsvCopyField(std::string* dest, const char* pos);
const char* CALcsvCopyFieldMax(char* dest, int32_t size, const char* pos);
int32_t CALcsvFieldLength(const char* pos);
