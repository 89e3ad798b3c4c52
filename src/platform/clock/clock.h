// The game's clock: the current moment and the local time zone, from the system unless a test or
// the drive protocol has set it. Every timer of the menu (daily rewards, the free spin, video slots)
// reads the moment here, so one call moves all of them together.
//
// Moments are whole seconds since 1970-01-01 UTC; the local offset is the system's for that moment
// (daylight saving included), so an elapsed time is a plain difference and a daylight-saving change
// moves no timer by more than its real hour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class Clock {
 public:
  // The current moment: the set one if a test or the drive protocol set it, else the system's.
  static int64_t Now();
  // Stops the clock at a moment; it then moves only through Advance (deterministic runs).
  static void Set(int64_t unixSeconds);
  // Moves the clock by some seconds (back when negative). On the system clock this sets the clock
  // to the system's moment plus the seconds, stopped there.
  static void Advance(int64_t seconds);
  // Back to the system's clock.
  static void UseSystem();
  static bool IsSet();

  // The local offset from UTC in seconds at a moment (the TZ environment, else the system's zone).
  static int LocalOffset(int64_t unixSeconds);

  // "2026-12-25T16:04:05+01:00": the moment in local time with its offset.
  static std::string FormatIso8601(int64_t unixSeconds);
  // ISO-8601 date and time ("T" or a space between them, optional fraction of a second, "Z" or an
  // offset "+hh:mm"/"+hhmm"; without one it is local time). False for anything else.
  static bool ParseIso8601(std::string_view text, int64_t& unixSeconds);
  // A stored date-time: ISO-8601 as above, or the general local forms written by earlier versions of
  // the game ("12/25/2026 4:04:05 PM", "25/12/2026 16:04:05", "25.12.2026 16:04:05"), read as local
  // time. False when the text is neither.
  static bool ParseStoredDateTime(std::string_view text, int64_t& unixSeconds);

  // Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
  static int64_t DaysFromCivil(int year, int month, int day);
  static void CivilFromDays(int64_t days, int& year, int& month, int& day);
  // Seconds since the epoch of a local wall-clock time (daylight saving decided by the zone);
  // false when the fields are out of range.
  static bool FromLocal(int year, int month, int day, int hour, int minute, int second, int64_t& unixSeconds);

  Clock() = delete;
};

}  // namespace Engine
