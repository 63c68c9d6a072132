// A point in time together with the UTC offset it was read or made with. The stored
// JSON of trees, key files and lock files keeps each time's own offset, so a decoded
// time must encode again to the same text; a plain time point cannot carry that.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace lib::json {

// Broken-down date and clock time in a time's own offset.
struct Civil {
  int64_t year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0, minute = 0, second = 0;
};

class Time {
 public:
  // The zero time: 0001-01-01T00:00:00Z (the zero value of stored records).
  Time() = default;
  // unix_seconds since 1970-01-01T00:00:00Z, nanos in 0..999999999, offset in seconds
  // east of UTC.
  static Time FromUnix(int64_t unix_seconds, uint32_t nanos = 0, int32_t offset_seconds = 0);
  static Time FromTimePoint(std::chrono::system_clock::time_point tp, int32_t offset_seconds = 0);
  // The instant with the machine's local offset at that instant (TZ rules of the C
  // library).
  static Time Local(std::chrono::system_clock::time_point tp);
  // A date and clock time read in the given offset.
  static Time FromCivil(const Civil& c, uint32_t nanos, int32_t offset_seconds);

  int64_t Unix() const { return unix_; }
  uint32_t Nanos() const { return nanos_; }
  int32_t Offset() const { return offset_; }
  bool IsZero() const { return unix_ == kZeroUnix && nanos_ == 0; }
  // Saturates at the limits of the clock's 64-bit nanosecond range.
  std::chrono::system_clock::time_point ToTimePoint() const;
  Time In(int32_t offset_seconds) const { return FromUnix(unix_, nanos_, offset_seconds); }
  Civil ToCivil() const;

  // The same instant (offsets may differ).
  bool Equal(const Time& o) const { return unix_ == o.unix_ && nanos_ == o.nanos_; }
  bool Before(const Time& o) const { return unix_ < o.unix_ || (unix_ == o.unix_ && nanos_ < o.nanos_); }
  // Same instant and same offset.
  bool operator==(const Time&) const = default;

  // RFC 3339 with nanoseconds: YYYY-MM-DDThh:mm:ss[.fraction without trailing zeros]
  // then Z or ±hh:mm. Fails for years outside 0..9999.
  Result<std::string> FormatRFC3339Nano() const;
  // RFC 3339 with an optional fraction of any length (digits past the ninth are
  // dropped) and Z or a numeric offset; the time keeps that offset.
  static Result<Time> ParseRFC3339(std::string_view text);

  static constexpr int64_t kZeroUnix = -62135596800;  // 0001-01-01T00:00:00Z

 private:
  int64_t unix_ = kZeroUnix;
  uint32_t nanos_ = 0;
  int32_t offset_ = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d);

}  // namespace lib::json
