// The clock: set and moved by tests, ISO-8601 texts with offsets across daylight-saving changes, and
// the older local forms read back as local time.
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using Engine::Clock;

namespace {

// Runs a test in a time zone with daylight saving (central Europe, its rule spelled out so no zone
// database needs to be installed) and restores the zone after.
class InZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    saved_ = tz ? tz : "";
    // Tells an unset variable from an empty one, so that TearDown can put back either.
    hadTz_ = tz != nullptr;
    // POSIX counts offsets west of Greenwich as positive, so CET-1 means one hour ahead of UTC.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library may keep the old zone until tzset reads the variable again.
    tzset();
    // A time set by a test would otherwise stay in force for the next one.
    Clock::UseSystem();
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

// Seconds since 1970 for a UTC date and time, without consulting the time zone. It does not check
// ranges and rests on DaysFromCivil, which the last test covers by itself.
int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  return Clock::DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

}  // namespace

TEST_F(InZone, SetAndAdvanceMoveTheClockAndUseSystemGoesBack) {
  Clock::Set(1000);
  EXPECT_TRUE(Clock::IsSet());
  EXPECT_EQ(Clock::Now(), 1000);
  Clock::Advance(-400);
  EXPECT_EQ(Clock::Now(), 600);
  Clock::UseSystem();
  EXPECT_FALSE(Clock::IsSet());
  EXPECT_GT(Clock::Now(), Utc(2020, 1, 1, 0, 0, 0));
}

TEST_F(InZone, IsoTextCarriesTheLocalOffsetOnBothSidesOfDaylightSaving) {
  const int64_t winter = Utc(2026, 1, 15, 11, 0, 0);
  const int64_t summer = Utc(2026, 7, 15, 10, 0, 0);
  EXPECT_EQ(Clock::FormatIso8601(winter), "2026-01-15T12:00:00+01:00");
  EXPECT_EQ(Clock::FormatIso8601(summer), "2026-07-15T12:00:00+02:00");
  // The two March times lie on either side of the change: 00:59:59 UTC is 01:59:59+01:00, and one
  // second later it is 03:00:00+02:00. The last one is already the year 2000 in local time.
  for (int64_t t : {winter, summer, Utc(2026, 3, 29, 0, 59, 59), Utc(2026, 3, 29, 1, 0, 0),
                    Utc(1999, 12, 31, 23, 0, 0)}) {
    int64_t back = 0;
    ASSERT_TRUE(Clock::ParseIso8601(Clock::FormatIso8601(t), back)) << Clock::FormatIso8601(t);
    EXPECT_EQ(back, t);
  }
  // The night of the spring change is 23 hours long: a day of wall-clock time is not 86400 s.
  int64_t before = 0, after = 0;
  // Without an offset the text is local time: 20:00 is 19:00 UTC on the 28th but 18:00 UTC on the
  // 29th.
  ASSERT_TRUE(Clock::ParseIso8601("2026-03-28T20:00:00", before));
  ASSERT_TRUE(Clock::ParseIso8601("2026-03-29T20:00:00", after));
  EXPECT_EQ(after - before, 23 * 3600);
}

TEST_F(InZone, ReadsOffsetsUtcAndTheOlderLocalForms) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // The expected values are in UTC, so local winter texts lose one hour and the July one two.
  // Fractions of a second are dropped, 12 AM is hour 0 and so falls on the previous UTC day, and
  // 25/12 is read day first because there is no month 25.
  const Case cases[] = {
      {"2026-12-25T16:04:05+01:00", Utc(2026, 12, 25, 15, 4, 5)},
      {"2026-12-25T16:04:05Z", Utc(2026, 12, 25, 16, 4, 5)},
      {"2026-12-25T16:04:05.123-0500", Utc(2026, 12, 25, 21, 4, 5)},
      {"2026-12-25 16:04:05", Utc(2026, 12, 25, 15, 4, 5)},
      {"12/25/2026 4:04:05 PM", Utc(2026, 12, 25, 15, 4, 5)},
      {"12/25/2026 12:04:05 AM", Utc(2026, 12, 24, 23, 4, 5)},
      {"7/4/2026 9:30:00 am", Utc(2026, 7, 4, 7, 30, 0)},
      {"25/12/2026 16:04:05", Utc(2026, 12, 25, 15, 4, 5)},
      {"25.12.2026 16:04:05", Utc(2026, 12, 25, 15, 4, 5)},
      {"12/25/2026 16:04", Utc(2026, 12, 25, 15, 4, 0)},
  };
  for (const Case& c : cases) {
    int64_t got = 0;
    ASSERT_TRUE(Clock::ParseStoredDateTime(c.text, got)) << c.text;
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST_F(InZone, RefusesTextsThatAreNotDates) {
  // Many of these are one step from valid: a month, day, hour or offset out of range, text after
  // the Z, or hour 13 with PM.
  for (const char* bad :
       {"", "yesterday", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z", "2026-12-25T24:00:00Z",
        "2026-12-25T10:00:00+25:00", "2026-12-25T10:00:00Zjunk", "13/13/2026 10:00:00",
        "12/25/2026 13:00:00 PM", "12/25/2026 10:00:00 XM", "%s%s%n", "99999999999"}) {
    int64_t got = 0;
    EXPECT_FALSE(Clock::ParseStoredDateTime(bad, got)) << bad;
  }
}

TEST(CivilDays, RoundTripsAcrossCenturiesAndLeapDays) {
  // Among these are the day before 1970, 29 February 2000 (11016), 1 January 2026 (20454) and the
  // last day of 9999 (2932896).
  for (int64_t days : {-719468LL, -1LL, 0LL, 11016LL, 20454LL, 2932896LL}) {
    int y = 0, m = 0, d = 0;
    Clock::CivilFromDays(days, y, m, d);
    EXPECT_EQ(Clock::DaysFromCivil(y, m, d), days);
  }
  // 2000 is a leap year because 400 divides it; 1900, divisible by 100 only, is not.
  EXPECT_EQ(Clock::DaysFromCivil(2000, 3, 1) - Clock::DaysFromCivil(2000, 2, 28), 2);
  EXPECT_EQ(Clock::DaysFromCivil(1900, 3, 1) - Clock::DaysFromCivil(1900, 2, 28), 1);
}
