// Dates are worked in plain ints and written back into the 16-bit fields at the end.
#include "simulation/calendar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/codepage.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"

CalendarState Calendar;

namespace {

const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kDayMs = 86400000;

int32_t monthLength(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 30;
  return month == 2 && CALisLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// Rounds down for negative a, where C++ division truncates: month 0 gives floorDiv(-1, 12) = -1,
// which CALnormalise turns into December of the year before.
int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The day into its month, moving whole months back or forward.
void settleDay(int32_t& year, int32_t& month, int32_t& day) {
  // Going back adds the length of the month entered, so the month moves first; going forward
  // subtracts the length of the month left, so it moves afterwards. Day 0 of March 2001 becomes
  // February 28.
  while (day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day += monthLength(year, month);
  }
  while (day > monthLength(year, month)) {
    day -= monthLength(year, month);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

const char* skipBlanks(const char* p) {
  for (;;) {
    while (isBlank(*p)) ++p;
    if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\r' && *p != '\n') ++p;
      continue;
    }
    return p;
  }
}

// Between two fields: blanks and comments, at most one comma, blanks and comments.
const char* skipSeparator(const char* p) {
  p = skipBlanks(p);
  if (*p == ',') p = skipBlanks(p + 1);
  return p;
}

bool isWordByte(uint8_t c) { return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Walks one text field, handing each unescaped unit (1 or 2 bytes) to emit; returns the end of
// the field, or null when there is no field (end of the text).
template <typename Emit>
const char* walkText(const char* p, Emit&& emit) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  if (*u == 0) return nullptr;
  if (*u == '"') {
    ++u;
    while (*u && *u != '"') {
      // Two-byte characters are passed on whole, ahead of the backslash test, because the second
      // byte of a Shift-JIS character can itself be 0x5C, the backslash.
      if (HOSTisLeadByte(*u) && u[1]) {
        emit(reinterpret_cast<const char*>(u), 2);
        u += 2;
      } else if (*u == '\\' && u[1]) {
        // An escaped n becomes CR LF and an escaped t a tab; any other byte stands for itself, so
        // an escaped quote does not end the field.
        const uint8_t c = u[1];
        if (c == 'n' || c == 'N')
          emit("\r\n", 2);
        else if (c == 't' || c == 'T')
          emit("\t", 1);
        else
          emit(reinterpret_cast<const char*>(u + 1), 1);
        u += 2;
      } else {
        emit(reinterpret_cast<const char*>(u), 1);
        ++u;
      }
    }
    if (*u == '"') ++u;
    return reinterpret_cast<const char*>(u);
  }
  // An unquoted field takes its first unit whatever it is, then only letters, digits and
  // underscores. The walk therefore advances even when it stands on punctuation.
  const int first = HOSTisLeadByte(*u) && u[1] ? 2 : 1;
  emit(reinterpret_cast<const char*>(u), first);
  u += first;
  while (*u && isWordByte(*u)) emit(reinterpret_cast<const char*>(u++), 1);
  return reinterpret_cast<const char*>(u);
}

// A C integer with automatic base; false when the field has no digits.
bool readNumber(const char*& p, int32_t& out) {
  const char* s = p;
  while (isBlank(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2]))) {
    base = 16;
    s += 2;
  } else if (s[0] == '0') {
    // The leading 0 is not skipped, so a lone 0 still counts as a digit; 010 reads as 8 and 0x10
    // as 16.
    base = 8;
  }
  uint64_t magnitude = 0;
  bool any = false, huge = false;
  for (;; ++s) {
    int digit;
    const char c = *s;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      break;
    if (digit >= base) break;
    any = true;
    // The magnitude stops growing once it is past 2^40, so the multiplication cannot overflow 64
    // bits however many digits follow.
    if (magnitude > (uint64_t{1} << 40))
      huge = true;
    else
      magnitude = magnitude * base + digit;
  }
  if (!any) return false;
  p = s;
  const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (!huge && value >= INT32_MIN && value <= INT32_MAX) {
    out = static_cast<int32_t>(value);
  } else if (huge || magnitude > UINT32_MAX) {
    out = -1;  // read again unsigned, it saturates
  } else {
    // Magnitudes up to 2^32 - 1 keep their 32-bit pattern, so a flag word such as 0x80000000 reads
    // as the negative number with the same bits.
    out = static_cast<int32_t>(static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(magnitude)
                                                              : static_cast<uint32_t>(magnitude)));
  }
  return true;
}

const char* skipLine(const char* p) {
  while (*p && *p != '\r' && *p != '\n') ++p;
  return skipBlanks(p);
}

int32_t msOfDay(const PlanRecord& plan) {
  // PLAN_EARLY puts a plan ahead of the others of its day: 23:30 gives 84600000 - 86400000 =
  // -1800000, below the 0 of midnight.
  int32_t key = plan.date.hour * 3600000 + plan.date.minute * 60000 + plan.date.second * 1000 + plan.date.millisecond;
  if (plan.kind & PLAN_EARLY) key -= kDayMs;
  return key;
}

void matchWithLunar(DayRecord* day, const CalendarState* cal, const DayRecord* prev, const DayRecord* next) {
  CALmatchPlans(day, cal, prev, next);
  LunarDate lunar{};
  CALlunarDate(CALjulianDay(day->date), &lunar);
  day->rokuyo = lunar.rokuyo;
}

}  // namespace

int CALisLeapYear(int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int32_t CALdaysInMonth(const SystemTime& date) { return monthLength(date.year, date.month); }

int32_t CALdayNumber(const SystemTime& date) {
  // Counts from 0001-01-01 as day 1: the finished years with their leap days, then the finished
  // months of this year. That first day is a Monday in the Gregorian calendar, so the number
  // modulo 7 gives the weekday with 0 for Sunday.
  const int32_t y = date.year - 1;
  int32_t n = 365 * y + y / 4 - y / 100 + y / 400;
  for (int32_t m = 1; m < date.month && m <= 12; ++m) n += monthLength(date.year, m);
  return n + date.day;
}

int CALnormalise(SystemTime* date) {
  if (!date) return 0;
  int32_t year = date->year;
  int32_t month = static_cast<int16_t>(date->month);
  int32_t day = static_cast<int16_t>(date->day);
  int32_t hour = static_cast<int16_t>(date->hour);
  int32_t minute = static_cast<int16_t>(date->minute);
  int32_t second = static_cast<int16_t>(date->second);
  int32_t ms = static_cast<int16_t>(date->millisecond);
  const int32_t years = floorDiv(month - 1, 12);
  year += years;
  month -= years * 12;
  // Each carry has to reach the next field before that one is split. A second of -1 gives carry
  // -1: the second becomes 59 and the minute loses one.
  int32_t carry = floorDiv(ms, 1000);
  ms -= carry * 1000;
  second += carry;
  carry = floorDiv(second, 60);
  second -= carry * 60;
  minute += carry;
  carry = floorDiv(minute, 60);
  minute -= carry * 60;
  hour += carry;
  carry = floorDiv(hour, 24);
  hour -= carry * 24;
  day += carry;
  settleDay(year, month, day);
  SystemTime out{};
  if (year < 1) {
    out = SystemTime{1, 1, 0, 1, 0, 0, 0, 0};
  } else if (year > 9999) {
    out = SystemTime{9999, 12, 0, 31, 23, 59, 59, 999};
  } else {
    day = std::min(day, monthLength(year, month));
    out = SystemTime{static_cast<uint16_t>(year), static_cast<uint16_t>(month), 0, static_cast<uint16_t>(day),
                     static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                     static_cast<uint16_t>(ms)};
  }
  out.weekday = static_cast<uint16_t>(CALdayNumber(out) % 7);
  *date = out;
  return 1;
}

int CALaddDays(SystemTime* date, int32_t n) {
  if (!date) return 0;
  // The weekday is moved along rather than recomputed, so it must be right beforehand. For n = -1
  // the step is 7 - 1 = 6, which keeps the sum non-negative before the modulo.
  const int32_t step = n >= 0 ? n % 7 : 7 - (-(n % 7));
  date->weekday = static_cast<uint16_t>((date->weekday + step) % 7);
  int32_t year = date->year, month = date->month;
  int32_t day = static_cast<int32_t>(date->day) + n;
  settleDay(year, month, day);
  date->year = static_cast<uint16_t>(year);
  date->month = static_cast<uint16_t>(month);
  date->day = static_cast<uint16_t>(day);
  return 1;
}

bool CALplanFalls(const PlanRecord& plan, const SystemTime& day, int32_t flagsSoFar, const DayRecord* prev,
                  const DayRecord* next) {
  const SystemTime& p = plan.date;
  const int32_t code = plan.kind & PLAN_KIND_CODE;
  // The distance has no sign, so the interval rules also fall on days before the plan's own date.
  const int32_t distance = std::abs(CALdayNumber(day) - CALdayNumber(p));
  constexpr int32_t kSoFar = 0x800000 | 0x400000 | 0x200000;
  switch (code) {
    case 0: return day.year == p.year && day.month == p.month && day.day == p.day;
    case 16: return day.month == p.month && day.day == p.day;
    // (day - 1) / 7 is the week within the month: days 8 to 14 give 1, so a plan on the second
    // Monday of May falls on the second Monday of May in other years too.
    case 18: return day.month == p.month && (day.day - 1) / 7 == (p.day - 1) / 7 && day.weekday == p.weekday;
    case 32: return day.day == p.day;
    // Compares the distance to the end of the month, so a plan on January 31 also falls on April
    // 30 and on the last day of February.
    case 33: return CALdaysInMonth(p) - p.day == CALdaysInMonth(day) - day.day;
    case 34: return (day.day - 1) / 7 == (p.day - 1) / 7 && day.weekday == p.weekday;
    case 48: return day.weekday == p.weekday;
    case 64: return true;
    case 80:
      // Falls on the day after one that carries both 0x800000 and 0x400000, unless a plan earlier
      // in the list has already given this day a kSoFar flag. The order of the plans therefore
      // matters.
      return prev && (prev->flags & 0x800000) && (prev->flags & 0x400000) && !(flagsSoFar & kSoFar);
    case 81:
      return day.month == 3 && day.day >= 18 && day.day <= 24 && CALisSolarTermDay(CALjulianDay(day), 0.0);
    case 82:
      return day.month == 9 && day.day >= 20 && day.day <= 26 && CALisSolarTermDay(CALjulianDay(day), 180.0);
    case 83:
      // Falls between two days that both carry 0x800000 and neither of the 0x600000 bits. It reads
      // the flags of next, so that day must have been matched beforehand.
      return prev && next && (prev->flags & 0x800000) && (next->flags & 0x800000) &&
             !(prev->flags & 0x600000) && !(next->flags & 0x600000) && !(flagsSoFar & kSoFar);
    default: break;
  }
  // Code 49 repeats every 14 days, 50 every 21, up to 63 every 112. In the next test, code 65
  // repeats every 2 days, up to 79 every 16.
  if (code >= 49 && code <= 63) return day.weekday == p.weekday && distance % (7 * (code - 47)) == 0;
  if (code >= 65 && code <= 79) return distance % (code - 63) == 0;
  return false;
}

int CALclearDay(DayRecord* day) {
  if (!day) return 0;
  day->matches.clear();
  day->matches.shrink_to_fit();
  day->flags = 0;
  day->special = 0;
  return 1;
}

int CALmatchPlans(DayRecord* day, const CalendarState* cal, const DayRecord* prev, const DayRecord* next) {
  if (!day || !cal) return 0;
  CALclearDay(day);
  std::vector<int32_t> list;
  for (size_t i = 0; i < cal->plans.size(); ++i) {
    const PlanRecord& plan = cal->plans[i];
    if (!CALplanFalls(plan, day->date, day->flags, prev, next)) continue;
    day->flags |= plan.kind & PLAN_DAY_FLAGS;
    list.push_back(static_cast<int32_t>(i));
  }
  // The stable sort leaves plans with the same time in list order, which is the order of loading.
  std::stable_sort(list.begin(), list.end(),
                   [cal](int32_t a, int32_t b) { return msOfDay(cal->plans[a]) < msOfDay(cal->plans[b]); });
  for (int32_t i : list) {
    const int32_t kind = cal->plans[i].kind;
    if ((kind & PLAN_SPECIAL) && !(kind & PLAN_CANCELLED)) day->special = 1;
  }
  day->matches = std::move(list);
  return 1;
}

int CALbuildDays(CalendarState* cal, int32_t offset) {
  if (!cal || cal->window.empty()) return 0;
  for (DayRecord& d : cal->window) CALclearDay(&d);
  CALaddDays(&cal->window[0].date, offset);
  const int32_t count = static_cast<int32_t>(cal->window.size());
  // Two passes are needed because code 83 reads the following day. work holds the window plus one
  // day on each side and is filled front to back, while the day after is still empty. The second
  // loop matches the real window against these filled neighbours: window day i is work[i + 1],
  // hence work[i] and work[i + 2].
  std::vector<DayRecord> work(count + 2);
  for (int32_t i = 0; i < count + 2; ++i) {
    work[i].date = cal->window[0].date;
    CALaddDays(&work[i].date, i - 1);
    CALmatchPlans(&work[i], cal, i > 0 ? &work[i - 1] : nullptr, i + 1 < count + 2 ? &work[i + 1] : nullptr);
  }
  for (int32_t i = 0; i < count; ++i) {
    DayRecord& d = cal->window[i];
    d.date = cal->window[0].date;
    if (i > 0) CALaddDays(&d.date, i);
    matchWithLunar(&d, cal, &work[i], &work[i + 2]);
  }
  CALclearDay(&cal->current);
  // The current date gets three days of its own, since it may lie outside the window; offset moves
  // the window but not this date.
  DayRecord around[3];
  for (int i = 0; i < 3; ++i) {
    around[i].date = cal->current.date;
    CALaddDays(&around[i].date, i - 1);
    CALmatchPlans(&around[i], cal, i > 0 ? &around[i - 1] : nullptr, i < 2 ? &around[i + 1] : nullptr);
  }
  matchWithLunar(&cal->current, cal, &around[0], &around[2]);
  CALlunarDate(CALjulianDay(cal->current.date), &cal->lunar);
  return 1;
}

int CALappendPlan(int32_t* index, CalendarState* cal, const PlanRecord& record) {
  if (!cal) return 0;
  cal->plans.push_back(record);
  if (index) *index = static_cast<int32_t>(cal->plans.size()) - 1;
  return 1;
}

// Day records hold indices into plans, so their match lists no longer fit after this until
// CALbuildDays has run.
void CALclearPlans(CalendarState* cal) {
  if (cal) cal->plans.clear();
}

void CALfreePlans(CalendarState* cal) {
  if (!cal) return;
  cal->plans.clear();
  cal->plans.shrink_to_fit();
}

const char* CALcsvSkipField(const char* pos) {
  const char* end = walkText(pos, [](const char*, int) {});
  return end ? skipBlanks(end) : pos;
}

const char* CALcsvCopyField(std::string* dest, const char* pos) {
  if (dest) dest->clear();
  const char* end = walkText(pos, [dest](const char* s, int n) {
    if (dest) dest->append(s, n);
  });
  return end ? skipBlanks(end) : pos;
}

const char* CALcsvCopyFieldMax(char* dest, int32_t size, const char* pos) {
  int32_t used = 0;
  bool full = false;
  const char* end = walkText(pos, [&](const char* s, int n) {
    // Once a unit does not fit, everything after it is dropped, so a two-byte character is not
    // split and no later single byte slips in behind it. With size 32 and 30 bytes used, a
    // two-byte unit ends the copy at 30.
    if (full || !dest || used + n > size - 1) {
      full = true;
      return;
    }
    std::memcpy(dest + used, s, n);
    used += n;
  });
  if (dest && size > 0) dest[std::min(used, size - 1)] = 0;
  return end ? skipBlanks(end) : pos;
}

int32_t CALcsvFieldLength(const char* pos) {
  int32_t n = 1;
  walkText(pos, [&n](const char*, int k) { n += k; });
  return n;
}

// A record is twelve numbers, a name and a text; the numbers are kind, year, month, day, weekday,
// hour, minute, second, millisecond and three values. A record with a bad number is skipped up to
// the end of the line, while one cut off by the end of the text is dropped and ends the parse.
int32_t CALparsePlans(CalendarState* cal, const char* text, int32_t fileFlag) {
  if (!cal || !text) return 0;
  int32_t added = 0;
  const char* p = skipBlanks(text);
  while (*p) {
    PlanRecord plan;
    int32_t f[12] = {};
    bool bad = false, cut = false;
    for (int i = 0; i < 12 && !bad; ++i) {
      if (i > 0) p = skipSeparator(p);
      if (!*p) {
        cut = true;
        break;
      }
      if (!readNumber(p, f[i])) {
        bad = true;
        break;
      }
      SystemTime probe{static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[2]), 0, 1, 0, 0, 0, 0};
      // Each number is tested as soon as it is read, so year and month are already known to be
      // valid when the day is compared with the length of the month.
      if ((i == 1 && (f[1] < 1 || f[1] > 9999)) || (i == 2 && (f[2] < 1 || f[2] > 12)) ||
          (i == 3 && (f[3] < 1 || f[3] > CALdaysInMonth(probe))) || (i == 4 && (f[4] < 0 || f[4] > 7)))
        bad = true;
    }
    if (cut) break;
    if (!bad) {
      p = skipSeparator(p);
      if (!*p) break;
      p = CALcsvCopyFieldMax(plan.name, PLAN_NAME_BYTES, p);
      p = skipSeparator(p);
      if (!*p) break;
      // A text written as an empty pair of quotes counts as missing, and a name that is not empty
      // then takes its place.
      const bool emptyQuoted = p[0] == '"' && p[1] == '"';
      p = CALcsvCopyField(&plan.text, p);
      plan.hasText = !emptyQuoted;
    }
    if (bad) {
      p = skipLine(p);
      continue;
    }
    plan.kind = f[0] | fileFlag;
    plan.date = SystemTime{static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[2]), static_cast<uint16_t>(f[4]),
                           static_cast<uint16_t>(f[3]), static_cast<uint16_t>(f[5]), static_cast<uint16_t>(f[6]),
                           static_cast<uint16_t>(f[7]), static_cast<uint16_t>(f[8])};
    for (int k = 0; k < 3; ++k) plan.values[k] = f[9 + k];
    if (!plan.hasText && plan.name[0]) {
      plan.text = plan.name;
      plan.hasText = true;
    }
    if (!CALappendPlan(nullptr, cal, plan)) break;
    ++added;
    p = skipSeparator(p);
  }
  return added;
}

int CALloadPlanFile(CalendarState* cal, const char* name, int32_t fileFlag) {
  if (!cal || !name) return 0;
  std::string path = cal->folder + "\\" + name;
  if (!FILexists(path.c_str())) {
    const size_t slash = path.rfind('\\');
    // The dot counts only behind the last backslash, so a dot in the folder part is not taken for
    // the start of an extension.
    const size_t dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && dot > slash ? path.substr(0, dot) : path;
    path.clear();
    for (const char* ext : {".FBX", ".CPD"}) {
      if (FILexists((stem + ext).c_str())) {
        path = stem + ext;
        break;
      }
    }
    if (path.empty()) return 0;
  }
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path.c_str(), &size, 0, 0);
  if (!data) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  FILfreeBuffer(data);
  CALparsePlans(cal, text.c_str(), fileFlag);
  return 1;
}

// cal->folder has to be set before this call, since the plan files are looked up there.
int CALopen(CalendarState* cal, const SystemTime& firstDay, const SystemTime& current) {
  if (!cal) return 0;
  cal->windowCount = 1;
  cal->window.assign(1, DayRecord{});
  CALclearDay(&cal->current);
  CALfreePlans(cal);
  static const struct {
    const char* name;
    int32_t flag;
  } kFiles[] = {{"AS_PlanS.CPD", 0x1000000}, {"AS_PlanE.CPD", 0x2000000}, {"AS_PlanA.CPD", 0x4000000},
                {"AS_Plan.CPD", 0x8000000}};
  // The order of loading fixes the order of the plans, which decides the flags that codes 80 and
  // 83 see and settles ties in the sort. A file that cannot be loaded is passed over.
  for (const auto& file : kFiles) CALloadPlanFile(cal, file.name, file.flag);
  cal->current.date = current;
  // Both dates are normalised before CALbuildDays, because it moves weekdays on from these two
  // dates and would carry a wrong one to every neighbouring day.
  CALnormalise(&cal->current.date);
  cal->window[0].date = firstDay;
  CALnormalise(&cal->window[0].date);
  CALbuildDays(cal, 0);
  cal->open = 1;
  return 1;
}

int CALclose(CalendarState* cal) {
  if (!cal) return 0;
  cal->window.clear();
  cal->windowCount = 0;
  CALclearDay(&cal->current);
  CALfreePlans(cal);
  cal->open = 0;
  return 1;
}
