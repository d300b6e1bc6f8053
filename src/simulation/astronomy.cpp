// The series and searches work in double precision throughout; integer parts truncate.
#include "simulation/astronomy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSecond = 1.0 / 86400.0;

// One cosine term, summed as a * cos(r * t + p): amplitude a in degrees, rate r in degrees per
// Julian century, phase p in degrees.
struct Row {
  double a, r, p;
};

const Row kSunRows[] = {
    {0.0004, 31557.0, 161.0}, {0.0004, 29930.0, 48.0},   {0.0005, 2281.0, 221.0},   {0.0005, 155.0, 118.0},
    {0.0006, 33718.0, 316.0}, {0.0007, 9038.0, 64.0},    {0.0007, 3035.0, 110.0},   {0.0007, 65929.0, 45.0},
    {0.0013, 22519.0, 352.0}, {0.0015, 45038.0, 254.0},  {0.0018, 445267.0, 208.0}, {0.0018, 19.0, 159.0},
    {0.0020, 32964.0, 158.0}, {0.0200, 71998.1, 265.1},
};

const Row kMoonRows[] = {
    {0.0003, 2322131.0, 191.0}, {0.0003, 4067.0, 70.0},      {0.0003, 549197.0, 220.0},
    {0.0003, 1808933.0, 58.0},  {0.0003, 349472.0, 337.0},   {0.0003, 381404.0, 354.0},
    {0.0003, 958465.0, 340.0},  {0.0004, 12006.0, 187.0},    {0.0004, 39871.0, 223.0},
    {0.0005, 509131.0, 242.0},  {0.0005, 1745069.0, 24.0},   {0.0005, 1908795.0, 90.0},
    {0.0006, 2258267.0, 156.0}, {0.0006, 111869.0, 38.0},    {0.0007, 27864.0, 127.0},
    {0.0007, 485333.0, 186.0},  {0.0007, 405201.0, 50.0},    {0.0007, 790672.0, 114.0},
    {0.0008, 1403732.0, 98.0},  {0.0009, 858602.0, 129.0},   {0.0011, 1920802.0, 186.0},
    {0.0012, 1267871.0, 249.0}, {0.0016, 1856938.0, 152.0},  {0.0018, 401329.0, 274.0},
    {0.0021, 341337.0, 16.0},   {0.0021, 71998.0, 85.0},     {0.0021, 990397.0, 357.0},
    {0.0022, 818536.0, 151.0},  {0.0023, 922466.0, 163.0},   {0.0024, 99863.0, 122.0},
    {0.0026, 1379739.0, 17.0},  {0.0027, 918399.0, 182.0},   {0.0028, 1934.0, 145.0},
    {0.0037, 541062.0, 259.0},  {0.0038, 1781068.0, 21.0},   {0.004, 133.0, 29.0},
    {0.004, 1844932.0, 56.0},   {0.004, 1331734.0, 283.0},   {0.005, 481266.0, 205.0},
    {0.0052, 31932.0, 107.0},   {0.0068, 926533.0, 323.0},   {0.0079, 449334.0, 188.0},
    {0.0085, 826671.0, 111.0},  {0.01, 1431597.0, 315.0},    {0.0107, 1303870.0, 246.0},
    {0.011, 489205.0, 142.0},   {0.0125, 1443603.0, 52.0},   {0.0154, 75870.0, 41.0},
    {0.0304, 513197.9, 222.5},  {0.0347, 445267.1, 27.9},    {0.0409, 441199.8, 47.4},
    {0.0458, 854535.2, 148.2},  {0.0533, 1367733.1, 280.7},  {0.0571, 377336.3, 13.2},
    {0.0588, 63863.5, 124.2},   {0.1144, 966404.0, 276.5},   {0.1851, 35999.05, 87.53},
    {0.2136, 954397.74, 179.93}, {0.6583, 890534.22, 145.7}, {1.274, 413335.35, 10.74},
    {6.2888, 477198.868, 44.963},
};

double whole(double v) { return std::trunc(v); }

double cosDeg(double degrees) { return std::cos(CALnormaliseAngle(degrees) * kPi / 180.0); }

// T of a day split into its whole part and a fraction; the fraction carries the zone shift.
double centuries(double d, double f) { return (f - 0.375 + 0.5) / 36525.0 + (d - 2451545.0) / 36525.0; }

// The whole-day count the date formula gives, with January and February already moved.
double dayBase(double y, double m, double day) {
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // end of the counted year. The truncated 30.59 steps yield the month lengths: March gives 30 and
  // April 61, 31 days apart. For 2000-01-01 the arguments are 1999, 13, 1: 730134 + 4 - 19 + 336 +
  // 1721088 + 1 = 2451544.
  return whole(365.25 * y) + whole(0.0025 * y) - whole(0.01 * y) + whole(30.59 * (m - 2.0)) + 1721088.0 + day;
}

// A search step back: d and f move by dt, f kept within 0..1.
void stepBack(double& d, double& f, double dt, double& dt1, double& dt2) {
  // Whole and fractional days are subtracted apart, so f keeps digits that a day number in the
  // millions would cost. With d = 100, f = 0.1 and dt = 10.3, d becomes 90 and f -0.2, which the
  // borrow turns into 89 and 0.8.
  dt1 = whole(dt);
  dt2 = dt - dt1;
  d -= dt1;
  f -= dt2;
  if (f < 0) {
    d -= 1;
    f += 1;
  }
}

void findTerm(double t, double step, TermResult* out) {
  // The zone shift lives in centuries(); the search works on the calendar day as it is.
  double d = whole(t);
  double f = t - d;
  // The target is the multiple of step at or below the starting longitude, so the term sought is
  // the last one passed. A longitude of 130 gives 120 with a step of 30 and 90 with a step of 90.
  const double target = whole(CALsunLongitude(centuries(d, f)) / step) * step;
  double dt1 = 1, dt2 = 0;
  for (int pass = 0; std::fabs(dt1 + dt2) > kSecond && pass < 1000; ++pass) {
    double dl = CALsunLongitude(centuries(d, f)) - target;
    // Near target 0 the longitude can lie just below 360: 359.9 becomes -0.1, a small step forward
    // instead of almost a year back.
    if (dl > 180)
      dl -= 360;
    else if (dl < -180)
      dl += 360;
    stepBack(d, f, dl * 365.2 / 360.0, dt1, dt2);
  }
  out->moment = f + d;
  out->longitude = target;
}

}  // namespace

double CALjulianDay(const SystemTime& date) {
  double y = date.year, m = date.month;
  if (date.month == 1 || date.month == 2) {
    y -= 1;
    m += 12;
  }
  return dayBase(y, m, date.day) + date.hour / 24.0 + date.minute / 1440.0 + date.second / 86400.0 +
         date.millisecond / 86400000.0;
}

void CALdateFromJulian(SystemTime* date, double jd) {
  if (!date) return;
  // The division below only estimates the year. The two loops then move y until March 1 of y is on
  // or before the day and March 1 of y + 1 is after it.
  const double day = whole(jd);
  // Invert the formula by search: the March year, then the month from March on.
  double y = whole((day - 1721088.0) / 365.2425);
  while (y > 0 && dayBase(y, 3, 1) > day) y -= 1;
  while (dayBase(y + 1, 3, 1) <= day) y += 1;
  double m = 3;
  while (m < 14 && dayBase(y, m + 1, 1) <= day) m += 1;
  const double d = day - dayBase(y, m, 1) + 1;
  if (m > 12) {
    m -= 12;
    y += 1;
  }
  date->year = static_cast<uint16_t>(y);
  date->month = static_cast<uint16_t>(m);
  date->day = static_cast<uint16_t>(d);
  double ms = whole((jd - day) * 86400000.0);
  date->hour = static_cast<uint16_t>(whole(ms / 3600000.0));
  ms -= date->hour * 3600000.0;
  date->minute = static_cast<uint16_t>(whole(ms / 60000.0));
  ms -= date->minute * 60000.0;
  date->second = static_cast<uint16_t>(whole(ms / 1000.0));
  ms -= date->second * 1000.0;
  date->millisecond = static_cast<uint16_t>(ms);
}

double CALnormaliseAngle(double a) {
  // A non-negative angle lands in 0 up to but not including 360. A negative one is mirrored: -30
  // gives 330, while -360 gives 360 and not 0.
  if (a >= 0) return a - whole(a / 360.0) * 360.0;
  const double b = -a;
  return 360.0 - (b - whole(b / 360.0) * 360.0);
}

double CALsunLongitude(double t) {
  double s = 0;
  for (const Row& row : kSunRows) s += row.a * cosDeg(row.r * t + row.p);
  s += (1.9147 - 0.0048 * t) * cosDeg(35999.05 * t + 267.52);
  const double mean = CALnormaliseAngle(CALnormaliseAngle(36000.7695 * t) + 280.4659);
  return CALnormaliseAngle(s + mean);
}

double CALmoonLongitude(double t) {
  double s = 0;
  for (const Row& row : kMoonRows) s += row.a * cosDeg(row.r * t + row.p);
  const double mean = CALnormaliseAngle(CALnormaliseAngle(481267.8809 * t) + 218.3162);
  return CALnormaliseAngle(s + mean);
}

int CALisSolarTermDay(double jd, double longitude) {
  const double d = whole(jd);
  const double l0 = CALsunLongitude((d + 0.125 - 2451545.0) / 36525.0);
  const double l1 = CALsunLongitude((d + 1 + 0.125 - 2451545.0) / 36525.0);
  const double l = CALnormaliseAngle(longitude);
  // The range is half open, so a longitude reached exactly at midnight belongs to the day that
  // begins there. When the sun passes 360 within the day, as from 359.5 to 0.5, l1 is the smaller
  // and the two ends are tested separately.
  if (l0 <= l1) return l0 <= l && l < l1;
  return l >= l0 || l < l1;
}

void CALfindQuarterTerm(double jd, TermResult* out) {
  if (out) findTerm(jd, 90.0, out);
}

void CALfindTerm(double jd, TermResult* out) {
  if (out) findTerm(jd, 30.0, out);
}

double CALfindNewMoon(double t) {
  double d = whole(t);
  double f = t - d;
  double dt1 = 1, dt2 = 0;
  for (int pass = 1; std::fabs(dt1 + dt2) > kSecond; ++pass) {
    const double tc = centuries(d, f);
    const double ls = CALsunLongitude(tc);
    const double lm = CALmoonLongitude(tc);
    double dl = lm - ls;
    // On the first pass a moon 30 degrees behind the sun counts as 330 ahead, a step back of about
    // 27 days, so the search heads for the new moon before t. Later on, small negative differences
    // may step forward.
    if (pass == 1 && dl < 0)
      dl = CALnormaliseAngle(dl);
    else if (ls >= 0 && ls <= 20 && lm >= 300)
      dl = 360 - CALnormaliseAngle(dl);
    else if (std::fabs(dl) > 40)
      dl = CALnormaliseAngle(dl);
    stepBack(d, f, dl * 29.530589 / 360.0, dt1, dt2);
    const bool settled = std::fabs(dt1 + dt2) <= kSecond;
    // If 15 passes have not settled, the search starts again 26 days before t; from pass 31 on it
    // gives up and returns t itself.
    if (pass == 15 && !settled) {
      d = whole(t - 26);
      f = 0;
    } else if (pass >= 31 && !settled) {
      d = t;
      f = 0;
      break;
    }
  }
  return f + d;
}

int32_t CALrokuyo(int32_t month, int32_t day) { return ((month + day - 2) % 6 + 6) % 6; }

void CALlunarDate(double t, LunarDate* out) {
  if (!out) return;
  TermResult c[4];
  CALfindQuarterTerm(t, &c[0]);
  for (int i = 1; i < 4; ++i) CALfindTerm(c[i - 1].moment + 32, &c[i]);
  double n[5];
  n[0] = CALfindNewMoon(c[0].moment);
  for (int i = 1; i < 5; ++i) {
    n[i] = CALfindNewMoon(n[i - 1] + 30);
    // A search from 30 days on can fall back to the same new moon. A gap of 26 days or less shows
    // this, and 35 days on then passes the next one.
    if (std::fabs(whole(n[i - 1]) - whole(n[i])) <= 26) n[i] = CALfindNewMoon(n[i - 1] + 35);
  }
  // The numbering needs n[0] to be the last new moon on or before the day of c[0]. If it is not,
  // the row shifts by one place and the open end is searched again.
  if (whole(n[1]) <= whole(c[0].moment)) {
    for (int k = 0; k < 4; ++k) n[k] = n[k + 1];
    n[4] = CALfindNewMoon(n[3] + 35);
  } else if (whole(n[0]) > whole(c[0].moment)) {
    for (int k = 4; k > 0; --k) n[k] = n[k - 1];
    n[0] = CALfindNewMoon(n[0] - 27);
  }
  // When the fifth new moon comes by the day of the fourth term, four months share the three terms
  // before it, so one of them can lack a term and become leap.
  bool leapPossible = whole(n[4]) <= whole(c[3].moment);
  double start[5];
  int32_t number[5];
  int32_t leap[5] = {};
  start[0] = whole(n[0]);
  number[0] = 2 + static_cast<int32_t>(c[0].longitude / 30);
  if (number[0] > 12) number[0] -= 12;
  for (int i = 1; i < 5; ++i) {
    // Month i - 1 is leap when its term does not fall strictly between its own first day and that
    // of the next month. It repeats the number before it, as in 5, leap 5, 6, and clearing
    // leapPossible prevents a second one.
    if (leapPossible && i > 1 && (whole(c[i - 1].moment) <= start[i - 1] || whole(c[i - 1].moment) >= whole(n[i]))) {
      number[i - 1] = number[i - 2];
      leap[i - 1] = 1;
      leapPossible = false;
    }
    start[i] = whole(n[i]);
    number[i] = number[i - 1] + 1;
    if (number[i] == 13) number[i] = 1;
    leap[i] = 0;
  }
  const double day = whole(t);
  int k = 0;
  for (int i = 0; i < 5; ++i)
    if (start[i] <= day) k = i;
  // The last month has no following start among the five: the next new moon closes it.
  const double next = k < 4 ? start[k + 1] : whole(CALfindNewMoon(n[4] + 35));
  out->leap = leap[k];
  out->month = number[k];
  out->day = static_cast<int32_t>(day - start[k] + 1);
  out->length = static_cast<int32_t>(next - start[k]);
  SystemTime g{};
  CALdateFromJulian(&g, t);
  out->year = g.year;
  // The lunar year begins later than the Gregorian one, so a month 11 or 12 met in January still
  // belongs to the year before.
  if (out->month > 9 && out->month > g.month) out->year -= 1;
  out->rokuyo = CALrokuyo(out->month, out->day);
}
