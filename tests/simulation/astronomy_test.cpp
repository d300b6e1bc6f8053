// Julian days, angles, equinox days, new moons and lunisolar dates against the values the
// calendar's rules give for known dates.
#include <gtest/gtest.h>

#include "simulation/astronomy.h"

namespace {

// Checks the astronomy functions through one shared scale: CALjulianDay turns a date into a day
// count with the time as its fraction, and the searches and lunisolar conversion start from that
// count. Moments found by a search are on the same scale, so CALdateFromJulian can turn them back
// into dates. This helper fills the fields in SystemTime's order, where the weekday sits between
// month and day, and leaves the weekday 0.
SystemTime day(int y, int m, int d, int h = 0, int mi = 0) {
  return SystemTime{uint16_t(y), uint16_t(m), 0, uint16_t(d), uint16_t(h), uint16_t(mi), 0, 0};
}

// Midnight is a whole number on this scale, so 18:00 adds 18/24 = 0.75.
TEST(Astronomy, JulianDaysOfKnownDates) {
  EXPECT_DOUBLE_EQ(CALjulianDay(day(2000, 1, 1)), 2451544.0);
  EXPECT_DOUBLE_EQ(CALjulianDay(day(2005, 3, 15)), 2453444.0);
  EXPECT_DOUBLE_EQ(CALjulianDay(day(2005, 3, 31)), 2453460.0);
  EXPECT_DOUBLE_EQ(CALjulianDay(day(2005, 3, 31, 18)), 2453460.75);
  // Day 1 of the day numbers is 1721426 - 1: the formula's constant plus its January terms.
  EXPECT_DOUBLE_EQ(CALjulianDay(day(1, 1, 1)), 1721425.0);
}

TEST(Astronomy, DateFromJulianInvertsEveryDayAndSplitsTheTime) {
  SystemTime out{};
  // March 31, 2005 is a Thursday (4), so a 6 that survives shows the weekday was not written.
  out.weekday = 6;
  CALdateFromJulian(&out, 2453460.75);
  EXPECT_EQ(out.year, 2005);
  EXPECT_EQ(out.month, 3);
  EXPECT_EQ(out.day, 31);
  EXPECT_EQ(out.hour, 18);
  EXPECT_EQ(out.minute, 0);
  EXPECT_EQ(out.weekday, 6);  // left alone
  const double first = CALjulianDay(day(1, 1, 1)), last = CALjulianDay(day(9999, 12, 31));
  // Whole days of this size are exact in a double, so stepping by 1 and comparing with == lose
  // nothing. ASSERT stops at the first bad day instead of reporting millions.
  for (double jd = first; jd <= last; jd += 1) {
    CALdateFromJulian(&out, jd);
    ASSERT_EQ(CALjulianDay(day(out.year, out.month, out.day)), jd) << jd;
  }
}

TEST(Astronomy, AngleNormalisation) {
  EXPECT_DOUBLE_EQ(CALnormaliseAngle(-30), 330);
  EXPECT_DOUBLE_EQ(CALnormaliseAngle(725), 5);
  // A full negative turn gives 360, not 0, so callers can't assume a result below 360.
  EXPECT_DOUBLE_EQ(CALnormaliseAngle(-360), 360);
  EXPECT_DOUBLE_EQ(CALnormaliseAngle(360), 0);
}

TEST(Astronomy, EquinoxDaysOf2005) {
  for (int d = 18; d <= 24; ++d) EXPECT_EQ(CALisSolarTermDay(CALjulianDay(day(2005, 3, d)), 0), d == 20) << d;
  for (int d = 20; d <= 26; ++d) EXPECT_EQ(CALisSolarTermDay(CALjulianDay(day(2005, 9, d)), 180), d == 23) << d;
}

// The zone shift counts once: from 2005-03-31 the search lands on the evening of March 10.
TEST(Astronomy, NewMoonBefore20050331) {
  // March 31 is 2453460, so 2453439 is March 10, and .759 of a day is about 18:13. The tolerance
  // is some 86 seconds.
  EXPECT_NEAR(CALfindNewMoon(CALjulianDay(day(2005, 3, 31))), 2453439.759, 0.001);
}

TEST(Astronomy, QuarterTermIsTheLastOneBefore) {
  TermResult t{};
  CALfindQuarterTerm(CALjulianDay(day(2005, 3, 31)), &t);
  EXPECT_DOUBLE_EQ(t.longitude, 0);
  SystemTime out{};
  CALdateFromJulian(&out, t.moment);
  EXPECT_EQ(out.month, 3);
  EXPECT_EQ(out.day, 20);
}

TEST(Astronomy, LunisolarDates) {
  struct Case {
    SystemTime date;
    LunarDate want;  // year, leap, month, day, (length not compared), six-day index
  } cases[] = {
      {day(2005, 3, 31), {2005, 0, 2, 22, 0, 4}},
      {day(2005, 3, 15), {2005, 0, 2, 6, 0, 0}},
      {day(2024, 1, 1), {2023, 0, 11, 20, 0, 5}},
      {day(2023, 3, 22), {2023, 1, 2, 1, 0, 1}},
      {day(2023, 4, 20), {2023, 0, 3, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    LunarDate got{};
    // The index follows (month + day - 2) % 6: month 2, day 22 gives 22 % 6 = 4. A leap month
    // counts with the number it repeats.
    CALlunarDate(CALjulianDay(c.date), &got);
    EXPECT_EQ(got.year, c.want.year) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    EXPECT_EQ(got.leap, c.want.leap) << c.date.month << "-" << c.date.day;
    EXPECT_EQ(got.month, c.want.month) << c.date.month << "-" << c.date.day;
    EXPECT_EQ(got.day, c.want.day) << c.date.month << "-" << c.date.day;
    EXPECT_EQ(got.rokuyo, c.want.rokuyo) << c.date.month << "-" << c.date.day;
    EXPECT_TRUE(got.length == 29 || got.length == 30) << got.length;
  }
}

TEST(Astronomy, SixDayIndex) {
  EXPECT_EQ(CALrokuyo(1, 1), 0);
  EXPECT_EQ(CALrokuyo(2, 22), 4);
  EXPECT_EQ(CALrokuyo(12, 30), 4);
}

}  // namespace
