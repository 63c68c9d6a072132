/*
 * Converts between points in time, calendar dates and RFC 3339 text. An instant is held as whole
 * Unix seconds plus nanoseconds, with a UTC offset beside it that shapes the date and the text but
 * does not move the instant. Parsing goes from text through FromCivil and DaysFromCivil to Unix
 * seconds; formatting goes back through ToCivil and CivilFromDays. Local takes its offset from the
 * C library, through a cache that each thread owns.
 */
#include "lib/json/time.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace lib::json {

// Years are counted from March, so the leap day comes last and one formula gives the month starts;
// January and February belong to the year before. An era is 400 years or 146097 days, and 719468
// is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, y becomes 1969, era 4, yoe
// 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1 and
  // yoe 399, which keeps yoe in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. The last term matters only on day 146096, the
  // end of the era, which would otherwise fall in year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February and the year moves on
  // by one for them.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

namespace {
// Rounds toward minus infinity, which times before 1970 need: -1 / 3600 is 0 in C++, but second -1
// lies in hour -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

Time Time::FromUnix(int64_t unix_seconds, uint32_t nanos, int32_t offset_seconds) {
  Time t;
  // Nanoseconds of a second or more carry into the seconds, so nanos_ stays below 1000000000, as
  // Equal and Before need.
  t.unix_ = unix_seconds + nanos / 1000000000;
  t.nanos_ = nanos % 1000000000;
  t.offset_ = offset_seconds;
  return t;
}

Time Time::FromTimePoint(std::chrono::system_clock::time_point tp, int32_t offset_seconds) {
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(tp.time_since_epoch()).count();
  // Flooring keeps the remainder non-negative for the unsigned cast: -750000000 ns becomes second
  // -1 plus 250000000 ns.
  int64_t s = FloorDiv(ns, 1000000000);
  return FromUnix(s, static_cast<uint32_t>(ns - s * 1000000000), offset_seconds);
}

namespace {

int32_t LibcOffset(int64_t unix_seconds) {
  time_t tt = static_cast<time_t>(unix_seconds);
  struct tm tmv {};
  // A time the C library cannot break down, such as one whose year overflows, counts as UTC.
  return localtime_r(&tt, &tmv) != nullptr ? static_cast<int32_t>(tmv.tm_gmtoff) : 0;
}

// The C library answers each local-time question under one process-wide lock, and a
// backup asks three for every file, from all of its workers at once. Each thread keeps
// the offsets of the hours it asked about: an hour whose first and last second have the
// same offset has it throughout, since no zone changes its offset twice within an hour.
// The answers hold for one value of TZ.
class OffsetCache {
 public:
  int32_t At(int64_t unix_seconds) {
    CheckZone();
    const int64_t hour = FloorDiv(unix_seconds, kSpan);
    // The unsigned cast gives negative hours a slot as well: hour -1 lands in slot 255. Hours 256
    // apart share a slot and replace each other, so the stored hour is compared before a hit
    // counts.
    Slot& s = slots_[static_cast<uint64_t>(hour) % kSlots];
    if (s.known && s.hour == hour) return s.offset;
    const int32_t first = LibcOffset(hour * kSpan), last = LibcOffset(hour * kSpan + kSpan - 1);
    // The offset changes inside this hour, so no single value fits it; the exact second is asked
    // and nothing is stored.
    if (first != last) return LibcOffset(unix_seconds);
    s = Slot{true, hour, first};
    return first;
  }

 private:
  static constexpr int64_t kSpan = 3600;
  static constexpr size_t kSlots = 256;
  struct Slot {
    bool known = false;
    int64_t hour = 0;
    int32_t offset = 0;
  };

  void CheckZone() {
    const char* tz = std::getenv("TZ");
    const bool has = tz != nullptr;
    // hasTz_ tells an unset TZ from an empty one, since tz_ is empty for both. Any change empties
    // all slots, because their offsets belong to the old zone.
    if (has == hasTz_ && (!has || tz_ == tz)) return;
    hasTz_ = has;
    tz_ = has ? tz : "";
    slots_.fill(Slot{});
  }

  bool hasTz_ = false;
  std::string tz_;
  std::array<Slot, kSlots> slots_{};
};

}  // namespace

Time Time::Local(std::chrono::system_clock::time_point tp) {
  Time t = FromTimePoint(tp, 0);
  // One cache per thread, so At can change its slots without a lock.
  thread_local OffsetCache cache;
  t.offset_ = cache.At(t.unix_);
  return t;
}

Time Time::FromCivil(const Civil& c, uint32_t nanos, int32_t offset_seconds) {
  int64_t days = DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
  int64_t local = days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  // The clock reads ahead of UTC by the offset, so it is subtracted: 03:46:40 at 7200 is
  // 01:46:40Z.
  return FromUnix(local - offset_seconds, nanos, offset_seconds);
}

std::chrono::system_clock::time_point Time::ToTimePoint() const {
  using namespace std::chrono;
  // One second is kept back from the limit so that adding nanos_ after the multiplication cannot
  // overflow.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1000000000 - 1;
  if (unix_ > kMax) return system_clock::time_point(nanoseconds(std::numeric_limits<int64_t>::max()));
  if (unix_ < -kMax) return system_clock::time_point(nanoseconds(std::numeric_limits<int64_t>::min()));
  return system_clock::time_point(
      duration_cast<system_clock::duration>(nanoseconds(unix_ * 1000000000 + nanos_)));
}

Civil Time::ToCivil() const {
  int64_t local = unix_ + offset_;
  // Flooring leaves secs in 0..86399 before 1970 too: local second -1 is day -1 and second 86399,
  // that is 1969-12-31 23:59:59.
  int64_t days = FloorDiv(local, 86400);
  int64_t secs = local - days * 86400;
  Civil c;
  unsigned m, d;
  CivilFromDays(days, c.year, m, d);
  c.month = static_cast<int>(m);
  c.day = static_cast<int>(d);
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  return c;
}

namespace {
// Collects digits from the lowest up and then appends them in reverse, padded with zeros to width:
// 5 with width 2 gives 05. v must not be negative, and width must fit buf.
void Put(std::string& out, int64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 || n < width);
  while (n > 0) out += buf[--n];
}
}  // namespace

Result<std::string> Time::FormatRFC3339Nano() const {
  Civil c = ToCivil();
  if (c.year < 0 || c.year > 9999) return Fail(errors::New("Time.MarshalJSON: year outside of range [0,9999]"));
  std::string out;
  out.reserve(35);
  Put(out, c.year, 4);
  out += '-';
  Put(out, c.month, 2);
  out += '-';
  Put(out, c.day, 2);
  out += 'T';
  Put(out, c.hour, 2);
  out += ':';
  Put(out, c.minute, 2);
  out += ':';
  Put(out, c.second, 2);
  if (nanos_ != 0) {
    std::string frac;
    // All nine digits are written before zeros are cut: 120000000 gives .12, while 1 keeps its
    // leading zeros as .000000001. The cut ends because nanos_ is not zero here.
    Put(frac, nanos_, 9);
    while (frac.back() == '0') frac.pop_back();
    out += '.';
    out += frac;
  }
  if (offset_ == 0) {
    out += 'Z';
  } else {
    int32_t off = offset_;
    out += off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    off /= 60;  // RFC 3339 has no seconds in the offset
    Put(out, off / 60, 2);
    out += ':';
    Put(out, off % 60, 2);
  }
  return out;
}

namespace {
// Reads exactly n digits at pos, with no sign or space. After false, v may be unset or hold part
// of the number.
bool Digits(std::string_view s, size_t pos, size_t n, int64_t& v) {
  if (pos + n > s.size()) return false;
  v = 0;
  for (size_t i = pos; i < pos + n; i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

Result<Time> Time::ParseRFC3339(std::string_view s) {
  auto bad = [&]() {
    return Fail(errors::New("parsing time " + fmt::Quote(s) + " as \"2006-01-02T15:04:05Z07:00\": cannot parse"));
  };
  int64_t y, mo, d, h, mi, se;
  // The length test stands before the first direct index; from there on, positions up to 18 exist.
  if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
      !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
    return bad();
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays below. Second 60 and hour 24 are refused.
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return bad();
  if (d > kDays[mo - 1] + (mo == 2 && IsLeap(y) ? 1 : 0)) return bad();
  size_t pos = 19;
  uint32_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    pos++;
    size_t start = pos;
    // The weight of the first digit is a tenth of a second. It reaches 0 after nine digits, so
    // later digits are read but add nothing.
    uint32_t scale = 100000000;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      nanos += static_cast<uint32_t>(s[pos] - '0') * scale;
      scale /= 10;
      pos++;
    }
    if (pos == start) return bad();
  }
  int32_t offset = 0;
  if (pos < s.size() && s[pos] == 'Z') {
    pos++;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int64_t oh, om;
    // The sign and hh:mm take six characters, and each index is checked before use. For -11:45 the
    // offset is -(39600 + 2700) = -42300.
    if (!Digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
        oh > 23 || om > 59)
      return bad();
    offset = static_cast<int32_t>(oh * 3600 + om * 60);
    if (s[pos] == '-') offset = -offset;
    pos += 6;
  } else {
    return bad();
  }
  // Text left over after the offset makes the whole input bad.
  if (pos != s.size()) return bad();
  Civil c{y, static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h), static_cast<int>(mi),
          static_cast<int>(se)};
  return FromCivil(c, nanos, offset);
}

}  // namespace lib::json
