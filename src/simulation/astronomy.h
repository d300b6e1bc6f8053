// Lunisolar astronomy in Japan Standard Time: Julian days, the sun's and the moon's apparent
// longitudes, solar terms and new moons, and the lunisolar date with its six-day cycle.
#pragma once
#include <cstdint>

// The calendar's date-time: year, month, weekday (0 Sunday), day, hour, minute, second, ms.
struct SystemTime {
  uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};
static_assert(sizeof(SystemTime) == 16);

struct TermResult {
  double moment;     // calendar Julian day
  double longitude;  // degrees
};

struct LunarDate {
  int32_t year;
  int32_t leap;
  int32_t month;
  int32_t day;
  int32_t length;
  int32_t rokuyo;
};
static_assert(sizeof(LunarDate) == 24);

// Calendar Julian day: whole at local midnight (2000-01-01 00:00 is 2451544.0).
double CALjulianDay(const SystemTime& date);
// The Gregorian date and time of day of a calendar Julian day; the weekday is left alone.
void CALdateFromJulian(SystemTime* date, double jd);
double CALnormaliseAngle(double degrees);
double CALsunLongitude(double t);
double CALmoonLongitude(double t);
int CALisSolarTermDay(double jd, double longitude);
void CALfindQuarterTerm(double jd, TermResult* out);
void CALfindTerm(double jd, TermResult* out);
double CALfindNewMoon(double jd);
void CALlunarDate(double jd, LunarDate* out);
int32_t CALrokuyo(int32_t month, int32_t day);
