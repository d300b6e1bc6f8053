// Date arithmetic, the plan files' syntax, the recurrence kinds and the plan lists of days.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/paths.h"
#include "simulation/calendar.h"
#include "support/test_folder.h"

namespace {

// Tests calendar code from single dates up to whole plan files. Raw dates from this helper may be
// out of range and have weekday 0 until CALnormalise corrects them. Plans are first matched one at
// a time through CALplanFalls, then parsed from text into a local CalendarState, and finally
// loaded from a temporary folder into the global Calendar. CALbuildDays ties these together by
// matching the parsed plans against the current day and the window of days, storing plan indexes
// and flags in each day.
SystemTime at(int y, int m, int d, int h = 0, int mi = 0) {
  SystemTime t{uint16_t(y), uint16_t(m), 0, uint16_t(d), uint16_t(h), uint16_t(mi), 0, 0};
  return t;
}

// Works on a copy, so the caller's raw time stays as it was. The weekday is filled in from the
// date, with 0 for Sunday.
SystemTime normalised(SystemTime t) {
  CALnormalise(&t);
  return t;
}

void expectDate(const SystemTime& t, int y, int m, int d, int weekday) {
  EXPECT_EQ(t.year, y);
  EXPECT_EQ(t.month, m);
  EXPECT_EQ(t.day, d);
  EXPECT_EQ(t.weekday, weekday);
}

TEST(CalendarDates, MonthLengthsDayNumbersAndWeekdays) {
  EXPECT_EQ(CALdaysInMonth(at(2000, 2, 1)), 29);
  EXPECT_EQ(CALdaysInMonth(at(1900, 2, 1)), 28);
  EXPECT_EQ(CALdaysInMonth(at(2004, 2, 1)), 29);
  // Day 1 is a Monday, so the day number modulo 7 is the weekday.
  EXPECT_EQ(CALdayNumber(at(1, 1, 1)), 1);
  expectDate(normalised(at(1, 1, 1)), 1, 1, 1, 1);
  expectDate(normalised(at(2005, 3, 31)), 2005, 3, 31, 4);
  // 1900 has no February 29, and the extra day runs on into March instead of being cut to the
  // 28th.
  expectDate(normalised(at(1900, 2, 29)), 1900, 3, 1, 4);
}

TEST(CalendarDates, NormalisationCarriesAndClamps) {
  // 1500 minutes are 25 hours; with the 23 already there that makes 48, so the date moves two days
  // and the hour ends at 0.
  SystemTime t = normalised(at(2005, 3, 30, 23, 1500));
  expectDate(t, 2005, 4, 1, 5);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  // Past the last supported year the whole time is pinned to the final millisecond of 9999, not
  // only the date.
  t = normalised(at(10000, 1, 1));
  expectDate(t, 9999, 12, 31, CALdayNumber(at(9999, 12, 31)) % 7);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.millisecond, 999);
  expectDate(normalised(at(2005, 14, 1)), 2006, 2, 1, CALdayNumber(at(2006, 2, 1)) % 7);
  // A minute delta that went below 0 in the 16-bit field borrows from the hour.
  t = at(2005, 3, 1, 0, 0);
  // The field now holds 65535. Read as unsigned, that would carry 45 days forward instead of one
  // minute back.
  t.minute = static_cast<uint16_t>(t.minute - 1);
  t = normalised(t);
  expectDate(t, 2005, 2, 28, 1);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
}

TEST(CalendarDates, AddingDaysKeepsTheWeekdayInStep) {
  SystemTime t = normalised(at(2005, 3, 1));
  ASSERT_EQ(t.weekday, 2);
  CALaddDays(&t, -1);
  expectDate(t, 2005, 2, 28, 1);
  CALaddDays(&t, -7);
  expectDate(t, 2005, 2, 21, 1);
  // 366 % 7 = 2, so Monday (1) becomes Wednesday (3).
  CALaddDays(&t, 366);
  expectDate(t, 2006, 2, 22, 3);
}

// The weekday is stored as given and never checked against the date, because weekday kinds read it
// from this field. A plan may therefore hold a weekday its date doesn't have, or even 7.
PlanRecord plan(int32_t kind, SystemTime date, int32_t weekday) {
  PlanRecord p;
  p.kind = kind;
  p.date = date;
  p.date.weekday = uint16_t(weekday);
  return p;
}

// Normalising supplies the weekday that the weekly kinds compare. No day flags and no neighbours
// are passed, so kinds that depend on adjacent days can't match through this helper.
bool falls(const PlanRecord& p, SystemTime day) { return CALplanFalls(p, normalised(day), 0, nullptr, nullptr); }

TEST(CalendarPlans, RecurrenceKinds) {
  // The 14-day steps count from the plan's date in both directions: March 17 is 14 days before it,
  // while April 7 is only 7 after.
  const PlanRecord fortnight = plan(49, at(2005, 3, 31), 4);
  EXPECT_TRUE(falls(fortnight, at(2005, 3, 17)));
  EXPECT_TRUE(falls(fortnight, at(2005, 4, 14)));
  EXPECT_FALSE(falls(fortnight, at(2005, 4, 7)));
  // The 31st stands for the last day of shorter months too, and months before the plan's own date
  // match as well.
  const PlanRecord monthEnd = plan(33, at(2005, 1, 31), 1);
  EXPECT_TRUE(falls(monthEnd, at(2005, 2, 28)));
  EXPECT_TRUE(falls(monthEnd, at(2004, 2, 29)));
  EXPECT_TRUE(falls(monthEnd, at(2005, 4, 30)));
  EXPECT_FALSE(falls(monthEnd, at(2005, 4, 29)));
  // The day gives the week and the weekday field gives the day in it: (8 - 1) / 7 = 1 full week
  // before, so the second Monday. January 8, 2005 itself is a Saturday. February 14 is also a
  // second Monday but fails on the month.
  const PlanRecord secondMonday = plan(18, at(2005, 1, 8), 1);
  EXPECT_TRUE(falls(secondMonday, at(2005, 1, 10)));
  EXPECT_TRUE(falls(secondMonday, at(2006, 1, 9)));
  EXPECT_FALSE(falls(secondMonday, at(2005, 1, 3)));
  EXPECT_FALSE(falls(secondMonday, at(2005, 2, 14)));
  // A weekday the file states as 7 never matches.
  EXPECT_FALSE(falls(plan(48, at(2005, 1, 1), 7), at(2005, 1, 2)));
  EXPECT_TRUE(falls(plan(0, at(2005, 5, 5), 0), at(2005, 5, 5)));
  EXPECT_FALSE(falls(plan(0, at(2005, 5, 5), 0), at(2006, 5, 5)));
  EXPECT_TRUE(falls(plan(16, at(2005, 5, 5), 0), at(2006, 5, 5)));
  EXPECT_TRUE(falls(plan(32, at(2005, 5, 5), 0), at(2006, 8, 5)));
  EXPECT_TRUE(falls(plan(34, at(2005, 3, 8), 2), at(2005, 4, 12)));  // second Tuesday of any month
  // Kind 64 falls on every day, even years before the plan's date.
  EXPECT_TRUE(falls(plan(64, at(2005, 1, 1), 0), at(1999, 9, 9)));
  EXPECT_TRUE(falls(plan(66, at(2005, 1, 1), 0), at(2005, 1, 4)));   // every 3 days
  EXPECT_FALSE(falls(plan(66, at(2005, 1, 1), 0), at(2005, 1, 3)));
  // Kinds 81 and 82 fall on the March and September equinox days; the plan's own date plays no
  // part.
  EXPECT_TRUE(falls(plan(81, at(2005, 1, 1), 0), at(2005, 3, 20)));
  EXPECT_FALSE(falls(plan(81, at(2005, 1, 1), 0), at(2005, 3, 21)));
  EXPECT_TRUE(falls(plan(82, at(2005, 1, 1), 0), at(2005, 9, 23)));
  // Kind 90 doesn't fall even on the plan's own date.
  EXPECT_FALSE(falls(plan(90, at(2005, 1, 1), 0), at(2005, 1, 1)));
}

TEST(CalendarPlans, SubstituteHolidaysFollowTheirNeighbours) {
  DayRecord holiday, plain;
  // Kind 80 needs both flags on the previous day, and 0x200000 on the day itself blocks it. A null
  // neighbour counts as no match.
  holiday.flags = 0x800000 | 0x400000;
  const PlanRecord p = plan(80, at(2005, 1, 1), 0);
  EXPECT_TRUE(CALplanFalls(p, at(2005, 5, 6), 0, &holiday, nullptr));
  EXPECT_FALSE(CALplanFalls(p, at(2005, 5, 6), 0x200000, &holiday, nullptr));
  EXPECT_FALSE(CALplanFalls(p, at(2005, 5, 6), 0, &plain, nullptr));
  EXPECT_FALSE(CALplanFalls(p, at(2005, 5, 6), 0, nullptr, nullptr));
  DayRecord red;
  red.flags = 0x800000;
  // Kind 83 needs 0x800000 on both neighbours, but a next day that also has 0x400000 rules it out.
  const PlanRecord between = plan(83, at(2005, 1, 1), 0);
  EXPECT_TRUE(CALplanFalls(between, at(2005, 5, 4), 0, &red, &red));
  EXPECT_FALSE(CALplanFalls(between, at(2005, 5, 4), 0, &red, &holiday));
  EXPECT_FALSE(CALplanFalls(between, at(2005, 5, 4), 0, &red, nullptr));
}

TEST(CalendarPlans, FileSyntax) {
  CalendarState cal;
  // Fields run kind, year, month, day, weekday, four time fields, three values, name and text;
  // commas and line breaks between them are optional. Numbers may be decimal, hexadecimal or
  // octal, so 010 is 8.
  const char* text =
      "// plans\n"
      "0, 2005, 3, 31, 4,\n"
      "   12, 30, 0, 0,   1, 2, 3,\n"
      "   \"Cherry // not a comment\", \"\"\n"
      "0x10 2005 13 1 0 0 0 0 0 0 0 0 dropped \"x\" 0 2005 3 1 0 0 0 0 0 0 0 0 samelinegone \"y\"\n"
      "010 2005 12 25 0 0 0 0 0 4294967295 3000000000 -7 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn \"T\\tx\\n\"\n"
      "1 2005 2 29 0 0 0 0 0 0 0 0 leap \"no such day\"\n"
      "2 2005 1 1 0 0 0 0 0 0 0 0 \x82\xa0rest \"unfinished";
  // Six plans are written but three are kept. Month 13 drops its plan and the rest of that line,
  // including the valid plan after it, and February 29, 2005 drops the next. The last argument is
  // merged into each kept kind.
  EXPECT_EQ(CALparsePlans(&cal, text, 0x1000000), 3);
  ASSERT_EQ(cal.plans.size(), 3u);
  const PlanRecord& a = cal.plans[0];
  EXPECT_EQ(a.kind, 0x1000000);
  EXPECT_EQ(a.date.hour, 12);
  EXPECT_EQ(a.date.minute, 30);
  EXPECT_EQ(a.date.weekday, 4);
  EXPECT_EQ(a.values[2], 3);
  EXPECT_STREQ(a.name, "Cherry // not a comment");
  EXPECT_TRUE(a.hasText);
  EXPECT_EQ(a.text, "Cherry // not a comment");  // an empty quoted text gives the name
  const PlanRecord& b = cal.plans[1];
  EXPECT_EQ(b.kind, 8 | 0x1000000);
  EXPECT_EQ(b.values[0], -1);
  EXPECT_EQ(b.values[1], static_cast<int32_t>(3000000000u));
  EXPECT_EQ(b.values[2], -7);
  // Names are cut to 31 bytes: 26 capitals and 5 small letters.
  EXPECT_EQ(std::string(b.name), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  // An escaped \n in the file becomes CR LF in the text.
  EXPECT_EQ(b.text, "T\tx\r\n");
  // The quoted text runs to the end of the file.
  EXPECT_STREQ(cal.plans[2].name, "\x82\xa0rest");
  EXPECT_EQ(cal.plans[2].text, "unfinished");
}

TEST(CalendarPlans, NamesNeverCutADoubleByteCharacter) {
  // 30 letters and a two-byte character make 32 bytes. A cut at 31 would keep half of the
  // character, so it is dropped whole.
  std::string name(30, 'a');
  name += "\x82\xa0";
  const std::string text = "0 2005 1 1 0 0 0 0 0 0 0 0 \"" + name + "\" \"\"";
  CalendarState cal;
  ASSERT_EQ(CALparsePlans(&cal, text.c_str(), 0), 1);
  EXPECT_EQ(std::string(cal.plans[0].name), std::string(30, 'a'));
}

TEST(CalendarPlans, FieldReaders) {
  EXPECT_EQ(CALcsvFieldLength("\"\""), 1);
  EXPECT_EQ(CALcsvFieldLength("\"a\\nb\""), 5);  // a, CR, LF, b and the NUL
  // An unquoted field ends at the first character that is not a letter, digit or underscore: four
  // characters plus the NUL.
  EXPECT_EQ(CALcsvFieldLength("ab_9-x"), 5);
  EXPECT_STREQ(CALcsvSkipField("ab_9-x"), "-x");
  // Skipping also passes blanks, comments and line ends, so the result points at the next field.
  EXPECT_STREQ(CALcsvSkipField("\"q q\"  // c\n  next"), "next");
  std::string text;
  EXPECT_STREQ(CALcsvCopyField(&text, "\"x\\\"y\" z"), "z");
  EXPECT_EQ(text, "x\"y");
}

// The equinox gives its day the holiday flags; the day after it, a Monday, takes the moved
// holiday, because its previous day has both flags by the time it is matched.
TEST(CalendarPlans, TheEquinoxHolidayMovesToTheNextDay) {
  CalendarState cal;
  ASSERT_EQ(CALparsePlans(&cal,
                          "0xC00051 2005 1 1 0 0 0 0 0 0 0 0 Equinox \"\"\n"
                          "0x800050 2005 1 1 0 0 0 0 0 0 0 0 Moved \"\"\n",
                          0),
            2);
  cal.window.assign(1, DayRecord{});
  cal.window[0].date = normalised(at(2005, 3, 20));
  cal.current.date = normalised(at(2005, 3, 21));
  // 0xC00051 is kind 81 with both holiday flags and 0x800050 is kind 80 with one. The window day,
  // March 20, is the current day's predecessor and must have its flags before March 21 is matched.
  ASSERT_EQ(CALbuildDays(&cal, 0), 1);
  EXPECT_EQ(cal.window[0].flags, 0xC00000);
  EXPECT_EQ(cal.window[0].matches, std::vector<int32_t>{0});
  EXPECT_EQ(cal.current.flags, 0x800000);
  EXPECT_EQ(cal.current.matches, std::vector<int32_t>{1});
  // Moves the window two days on, to March 22. March 21 got only 0x800000, not 0x400000, so the
  // holiday doesn't move a second time.
  CALbuildDays(&cal, 2);
  expectDate(cal.window[0].date, 2005, 3, 22, 2);
  EXPECT_EQ(cal.window[0].flags, 0);
}

// Plans of kind 64 at given times, read from a file of the data folder in its own case.
class CalendarFiles : public ::testing::Test, protected TestFolder {
 protected:
  CalendarFiles() : TestFolder("cal") {}
  // Points file lookups at this test's temporary folder, so relative names such as "Dat" resolve
  // inside it.
  void SetUp() override { FILsetFolders(str(), ""); }
};

TEST_F(CalendarFiles, DaysListTheirPlansInTimeOrder) {
  writeText("dat/as_plans.cpd",
            "64 2005 1 1 0  0 30 0 0 0 0 0 half \"\"\n"
            "0x100040 2005 1 1 0 12 0 0 0 0 0 0 noon \"\"\n"
            "0x440 2005 1 1 0 23 0 0 0 0 0 0 eve \"\"\n"
            "64 2005 1 1 0 12 0 0 0 0 0 0 noon2 \"\"\n");
  // Both plans are for March 16 and carry 0x100; the first also has 0x40000000, which cancels it.
  writeText("dat/AS_Plan.CPD", "0x40000100 2005 3 16 0 9 0 0 0 0 0 0 off \"\"\n0x100 2005 3 16 0 8 0 0 0 0 0 0 on \"\"\n");
  Calendar.folder = "Dat";
  // The first date becomes the first window day and the second the current day. Files are found
  // whatever the case of their folder and names.
  ASSERT_EQ(CALopen(&Calendar, at(2005, 3, 31), at(2005, 3, 15)), 1);
  ASSERT_EQ(Calendar.plans.size(), 6u);
  EXPECT_EQ(Calendar.plans[0].kind & PLAN_FILE_FLAGS, 0x1000000);
  EXPECT_EQ(Calendar.plans[4].kind & PLAN_FILE_FLAGS, 0x8000000);
  // Plan 2 comes first despite its 23:00 because its kind has 0x400. The rest go by time, and the
  // two noon plans keep their file order.
  const std::vector<int32_t> order = {2, 0, 1, 3};
  EXPECT_EQ(Calendar.current.matches, order);
  EXPECT_EQ(Calendar.current.flags, 0x100000);
  EXPECT_EQ(Calendar.current.special, 0);
  EXPECT_EQ(Calendar.window[0].matches, order);
  EXPECT_EQ(Calendar.current.rokuyo, 0);
  EXPECT_EQ(Calendar.window[0].rokuyo, 4);
  // The next day has a cancelled special plan and a special one.
  CALaddDays(&Calendar.current.date, 1);
  CALbuildDays(&Calendar, 0);
  EXPECT_EQ(Calendar.current.special, 1);
  // The four daily plans and both plans of March 16 are listed; cancelling one doesn't take it out
  // of the list.
  EXPECT_EQ(Calendar.current.matches.size(), 6u);
  CALclose(&Calendar);
  EXPECT_EQ(Calendar.open, 0);
  EXPECT_TRUE(Calendar.plans.empty());
}

TEST_F(CalendarFiles, AMissingFileAddsNothing) {
  Calendar.folder = "Dat";
  // Opening succeeds without any plan file, and a load that finds none reports 0 plans.
  ASSERT_EQ(CALopen(&Calendar, at(2005, 3, 31), at(2005, 3, 15)), 1);
  EXPECT_TRUE(Calendar.plans.empty());
  EXPECT_EQ(Calendar.open, 1);
  EXPECT_EQ(CALloadPlanFile(&Calendar, "AS_PlanS.CPD", 0x1000000), 0);
}

TEST_F(CalendarFiles, TheFileIsFoundUnderItsOtherExtension) {
  writeText("Dat/AS_PlanE.cpd", "64 2005 1 1 0 0 0 0 0 0 0 0 x \"\"\n");
  Calendar.folder = "Dat";
  // Only a .cpd file exists, yet the request for .txt finds it. Loading needs the folder name but
  // no earlier CALopen.
  EXPECT_EQ(CALloadPlanFile(&Calendar, "AS_PlanE.txt", 0x2000000), 1);
  ASSERT_EQ(Calendar.plans.size(), 1u);
  EXPECT_EQ(Calendar.plans[0].kind, 64 | 0x2000000);
}

}  // namespace
