// The game's clock and the date-time texts it writes and reads.
#include "platform/clock/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {
namespace {

// Keeps one process-wide moment, either the system's or a set one, and turns moments into
// date-time text and back. Now picks the source by g_set, which Set and Advance turn on and
// UseSystem turns off. Writing goes from seconds through the zone's offset to civil fields;
// reading goes from Reader through ValidFields to FromUtcFields or, for text without a zone,
// FromLocal. The calendar conversions are plain integer arithmetic; the offset lookup depends on
// the system's zone data.
bool g_set = false;
int64_t g_moment = 0;

int64_t SystemNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A cursor over the text with the few readers the date forms need.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool End() const { return i >= s.size(); }
  char Peek() const { return End() ? '\0' : s[i]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  // 1..maxDigits decimal digits.
  bool Number(int& out, int minDigits, int maxDigits) {
    int n = 0, v = 0;
    // Stops at maxDigits even when more digits follow, so the next reader meets them: Number(mo,
    // 2, 2) on "123" reads 12 and leaves the 3. The callers ask for at most nine digits, which
    // keeps v within an int.
    while (!End() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
      v = v * 10 + (s[i] - '0');
      ++i;
      ++n;
    }
    if (n < minDigits) return false;
    out = v;
    return true;
  }
  void Spaces() {
    while (!End() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
};

int DaysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool ValidFields(int year, int month, int day, int hour, int minute, int second) {
  // The month is checked before DaysInMonth uses it as an index, and the order of the && terms
  // keeps that lookup in bounds. Second 60 is let through for leap seconds; FromUtcFields then
  // carries 23:59:60 into midnight of the next day.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 60;
}

int64_t FromUtcFields(int year, int month, int day, int hour, int minute, int second) {
  return Clock::DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

int64_t Clock::Now() {
  return g_set ? g_moment : SystemNow();
}

void Clock::Set(int64_t unixSeconds) {
  g_set = true;
  g_moment = unixSeconds;
}

void Clock::Advance(int64_t seconds) {
  // Now must be read before g_set changes, or a clock on system time would start from the old
  // g_moment.
  const int64_t from = Now();
  g_set = true;
  g_moment = from + seconds;
}

void Clock::UseSystem() {
  g_set = false;
}

bool Clock::IsSet() {
  return g_set;
}

int Clock::LocalOffset(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int64_t Clock::DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so the leap day falls at the very end and month lengths follow
  // one formula. 1970-01-01 belongs to year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 *
  // 146097 + 135080 - 719468 gives 0.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void Clock::CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down and keep doe
  // within 0..146096.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March: doy 306 gives 10, which becomes January, and the year is then
  // raised by one.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool Clock::FromLocal(int year, int month, int day, int hour, int minute, int second, int64_t& unixSeconds) {
  if (!ValidFields(year, month, day, hour, minute, second)) return false;
  // The wall time read as UTC, then corrected by the zone's offset around it. Two passes settle the
  // hour either side of a daylight-saving change.
  const int64_t wall = FromUtcFields(year, month, day, hour, minute, second);
  int64_t guess = wall - LocalOffset(wall);
  guess = wall - LocalOffset(guess);
  unixSeconds = guess;
  return true;
}

std::string Clock::FormatIso8601(int64_t unixSeconds) {
  const int offset = LocalOffset(unixSeconds);
  const int64_t local = unixSeconds + offset;
  int64_t days = local / 86400;
  int64_t rem = local % 86400;
  // Moments before 1970 can leave a negative remainder: -1 becomes day -1 and 86399, which is
  // 23:59:59 on 1969-12-31.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  int y = 0, mo = 0, d = 0;
  CivilFromDays(days, y, mo, d);
  const int h = static_cast<int>(rem / 3600), mi = static_cast<int>(rem % 3600 / 60),
            s = static_cast<int>(rem % 60);
  // The sign is printed apart, so -12600 must give 3 and 30 here, not two negative numbers.
  const int absOff = offset < 0 ? -offset : offset;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", y, mo, d, h, mi, s,
                offset < 0 ? '-' : '+', absOff / 3600, absOff % 3600 / 60);
  return buf;
}

bool Clock::ParseIso8601(std::string_view text, int64_t& unixSeconds) {
  Reader r{text};
  r.Spaces();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!r.Number(y, 4, 4) || !r.Take('-') || !r.Number(mo, 2, 2) || !r.Take('-') || !r.Number(d, 2, 2))
    return false;
  if (!r.Take('T') && !r.Take(' ')) return false;
  if (!r.Number(h, 2, 2) || !r.Take(':') || !r.Number(mi, 2, 2)) return false;
  if (r.Take(':')) {
    if (!r.Number(s, 2, 2)) return false;
    if (r.Take('.') || r.Take(',')) {
      int fraction = 0;
      if (!r.Number(fraction, 1, 9)) return false;
    }
  }
  if (!ValidFields(y, mo, d, h, mi, s)) return false;
  if (r.Take('Z') || r.Take('z')) {
    r.Spaces();
    if (!r.End()) return false;
    unixSeconds = FromUtcFields(y, mo, d, h, mi, s);
    return true;
  }
  const char sign = r.Peek();
  if (sign == '+' || sign == '-') {
    ++r.i;
    int oh = 0, om = 0;
    if (!r.Number(oh, 2, 2)) return false;
    r.Take(':');
    if (!r.Number(om, 2, 2) || oh > 14 || om > 59) return false;
    r.Spaces();
    if (!r.End()) return false;
    // An offset ahead of UTC is subtracted: 16:04:05+01:00 has offset 3600 and is 15:04:05 UTC.
    const int offset = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    unixSeconds = FromUtcFields(y, mo, d, h, mi, s) - offset;
    return true;
  }
  r.Spaces();
  if (!r.End()) return false;
  return FromLocal(y, mo, d, h, mi, s, unixSeconds);
}

bool Clock::ParseStoredDateTime(std::string_view text, int64_t& unixSeconds) {
  // No text fits both forms: ISO starts with four digits, the local one has a separator after one
  // or two.
  if (ParseIso8601(text, unixSeconds)) return true;
  // The general local forms: a date of three numbers with '/', '.' or '-' between them (the year
  // last), a time h:mm[:ss], and AM/PM for the twelve-hour form.
  Reader r{text};
  r.Spaces();
  int a = 0, b = 0, y = 0;
  if (!r.Number(a, 1, 2)) return false;
  const char sep = r.Peek();
  if (sep != '/' && sep != '.' && sep != '-') return false;
  ++r.i;
  if (!r.Number(b, 1, 2) || !r.Take(sep) || !r.Number(y, 4, 4)) return false;
  r.Spaces();
  int h = 0, mi = 0, s = 0;
  if (!r.Number(h, 1, 2) || !r.Take(':') || !r.Number(mi, 2, 2)) return false;
  if (r.Take(':') && !r.Number(s, 2, 2)) return false;
  r.Spaces();
  int meridiem = 0;  // 1 AM, 2 PM
  if (!r.End()) {
    std::string_view rest = text.substr(r.i);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    auto is = [&](const char* word) {
      if (rest.size() != 2) return false;
      return (rest[0] == word[0] || rest[0] == word[0] + ('a' - 'A')) && (rest[1] == 'M' || rest[1] == 'm');
    };
    if (is("AM")) {
      meridiem = 1;
    } else if (is("PM")) {
      meridiem = 2;
    } else {
      return false;
    }
  }
  if (meridiem) {
    if (h < 1 || h > 12) return false;
    // 12 AM becomes 0 and 12 PM stays 12, while 4 PM becomes 16.
    h = h % 12 + (meridiem == 2 ? 12 : 0);
  }
  int month = 0, day = 0;
  // 05/06/2026 16:04 reads as 6 May and 25/12/2026 16:04 as 25 December. With AM/PM a slash date
  // stays month first, so 25/12/2026 4:04 PM is refused by ValidFields.
  if (sep == '.' || (sep == '/' && !meridiem && a > 12)) {
    day = a;  // day first: the dotted European form, or a first number that cannot be a month
    month = b;
  } else {
    month = a;  // month first: the United States and invariant forms
    day = b;
  }
  return FromLocal(y, month, day, h, mi, s, unixSeconds);
}

}  // namespace Engine
