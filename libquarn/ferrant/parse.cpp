// Listing parsers: MLST and MLSD fact lines, Unix and DOS LIST lines, quoted names.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "libquarn/ferrant/conn.h"
#include "libquarn/ferrant/parse.h"

namespace libquarn::ferrant {

using lib::Fail;
using lib::Result;
namespace errors = lib::errors;
using lib::clock::TimePoint;
using Entry = Result<std::optional<ftpFile>>;

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return out;
}

// Empty text is no number. Signs and spaces are kept out too, so callers can subtract '0' from
// each character without further checks.
bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Makes no checks of its own: s must be digits and short enough for int. Callers test with
// IsDigits first and pass at most four digits.
int Num(std::string_view s) {
  int v = 0;
  for (char ch : s) v = v * 10 + (ch - '0');
  return v;
}

bool ParseUint64(std::string_view s, uint64_t& out) {
  if (!IsDigits(s)) return false;
  uint64_t v = 0;
  for (char ch : s) {
    uint64_t d = static_cast<uint64_t>(ch - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With v at
    // 1844674407370955161, a next digit of 5 gives exactly UINT64_MAX and passes, while 6 lowers
    // the bound by one and fails.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// The last path element; both "/" and "\" separate, trailing separators are ignored.
std::string LastElement(std::string_view s) {
  while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
  // Text that is empty or holds nothing but separators gives ".", while "a/b/" has become "a/b" by
  // now and gives "b".
  if (s.empty()) return ".";
  size_t sep = s.find_last_of("/\\");
  return std::string(sep == std::string_view::npos ? s : s.substr(sep + 1));
}

// month must be 1 to 12, as it indexes the table; MakeTime tests it earlier in the same condition.
// By the century rule 2000 has a 29 February and 1900 has not.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[month - 1];
}

// A civil time in zone; false when a field is out of range. A valid date that the
// clock's nanoseconds cannot hold (before 1678 or after 2261) is the listing's "no
// time", the zero time point, as for an entry that gives none.
bool MakeTime(int y, int mo, int d, int h, int mi, int s, const cctz::time_zone& zone, TimePoint& out) {
  // cctz carries an excess field over instead of failing, which would turn 30 February into a day
  // in March, so the fields are checked here. Hour, minute and second get no lower check: callers
  // take them from digits, or turn away the -1 of a failed parse first.
  if (mo < 1 || mo > 12 || d < 1 || d > DaysIn(y, mo) || h > 23 || mi > 59 || s > 59) return false;
  auto secs = cctz::convert(cctz::civil_second(y, mo, d, h, mi, s), zone).time_since_epoch();
  // One second of room on each side for the fraction that MLST may add.
  constexpr auto kLimit = std::chrono::duration_cast<std::chrono::seconds>(TimePoint::duration::max()) -
                          std::chrono::seconds(1);
  if (secs > kLimit || secs < -kLimit) {
    out = TimePoint{};
    return true;
  }
  out = TimePoint(std::chrono::duration_cast<TimePoint::duration>(secs));
  return true;
}

lib::Error MLSTFailure(std::string_view entry) {
  return textErr(lib::fmt::Sprintf("failed parsing MLST entry: %s", entry));
}
lib::Error MLSTIncomplete(std::string_view entry) {
  return textErr(lib::fmt::Sprintf("MLST entry incomplete: %s", entry));
}

// Case does not matter, so "Jan" and "JAN" both give 1. 0 means that the text is no month.
int MonthOf(std::string_view abbrev) {
  static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string l = Lower(abbrev);
  for (int i = 0; i < 12; i++) {
    if (l == names[i]) return i + 1;
  }
  return 0;
}

}  // namespace

bool parseInt64(std::string_view s, int64_t& out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // A sign with nothing after it fails here, as IsDigits refuses empty text.
  if (!IsDigits(s)) return false;
  uint64_t v = 0;
  // The negative range reaches one further, so 9223372036854775808 is accepted only after a minus.
  // The digits are gathered unsigned and negated as 0 - v, because that magnitude does not fit a
  // signed value.
  const uint64_t lim = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  for (char ch : s) {
    uint64_t d = static_cast<uint64_t>(ch - '0');
    if (v > (lim - d) / 10) return false;
    v = v * 10 + d;
  }
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

Entry Parsers::parseMLST(std::string_view entry, bool skip) {
  // The first "; " parts facts from name and takes the last fact's semicolon with it:
  // "type=file;size=5; a.txt" gives "type=file;size=5" and "a.txt". A semicolon left at the end
  // would make an empty piece without "=", which fails below.
  size_t sep = entry.find("; ");
  if (sep == std::string_view::npos || entry.find("; ", sep + 2) != std::string_view::npos) return Fail(MLSTFailure(entry));
  std::string_view factText = entry.substr(0, sep), name = entry.substr(sep + 2);
  std::map<std::string, std::string> facts;
  size_t pos = 0;
  for (;;) {
    size_t semi = factText.find(';', pos);
    std::string_view piece = factText.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) return Fail(MLSTFailure(entry));
    // Lowering both sides makes later comparisons independent of the server's spelling. The cut is
    // at the first "=", so the value may hold another: "type=OS.unix=slink:/x" gives
    // "os.unix=slink:/x". When a fact comes twice, the last one counts.
    facts[Lower(piece.substr(0, eq))] = Lower(piece.substr(eq + 1));
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  // A missing fact and one with an empty value both give an empty string, and are treated alike
  // below.
  auto fact = [&](const char* key) -> std::string {
    auto it = facts.find(key);
    return it == facts.end() ? std::string() : it->second;
  };
  std::string type = fact("type");
  if (type.empty()) return Fail(MLSTIncomplete(entry));
  // nullopt means that the line was understood but yields no entry, unlike Fail. Without skip,
  // cdir and pdir go on and count as directories below.
  if (skip && (type == "cdir" || type == "pdir" || type == "." || type == "..")) return std::nullopt;

  uint32_t mode = 0;
  if (std::string um = fact("unix.mode"); !um.empty()) {
    std::string_view v = um;
    bool neg = false;
    if (v[0] == '+' || v[0] == '-') {
      neg = v[0] == '-';
      v.remove_prefix(1);
    }
    if (v.empty() || v.find_first_not_of("01234567") != std::string_view::npos) return Fail(MLSTFailure(entry));
    int64_t m = 0;
    // The digits are octal: "644" runs through 6, 52 and 420, which is 0644.
    for (char ch : v) {
      m = m * 8 + (ch - '0');
      // Tested at each digit so that a long run cannot overflow m. One past INT32_MAX is let
      // through for now, as it is valid with a minus; the test after the sign settles it.
      if (m > int64_t(INT32_MAX) + 1) return Fail(MLSTFailure(entry));
    }
    if (neg) m = -m;
    if (m > INT32_MAX || m < INT32_MIN) return Fail(MLSTFailure(entry));
    mode = static_cast<uint32_t>(static_cast<int32_t>(m));
  } else if (std::string perm = fact("perm"); !perm.empty()) {
    // perm tells what the logged-in user may do, so only owner bits are set: "adfrw" gives 0600
    // and "el" gives 0500. Letters without a case here, such as "e", add nothing.
    for (char ch : perm) {
      switch (ch) {
        case 'a': case 'c': case 'd': case 'f': case 'm': case 'p': case 'w': mode |= 0200; break;
        case 'l': mode |= 0500; break;
        case 'r': mode |= 0400; break;
        default: break;
      }
    }
  } else {
    // With neither fact given, the entry is taken as readable by its owner.
    mode = 0400;
  }
  bool dir = type == "dir" || type == "cdir" || type == "pdir";
  if (dir) {
    mode |= ftpFile::ModeDir;
  } else if (type.starts_with("os.unix=slink") || type.starts_with("os.unix=symlink")) {
    // Matched by prefix, because the link's target may follow in the same value.
    mode |= ftpFile::ModeSymlink;
  }

  // size goes before sizd, which is looked at for directories only. A plain file must have a size;
  // other types without one keep 0.
  int64_t size = 0;
  if (std::string s = fact("size"); !s.empty()) {
    if (!parseInt64(s, size)) return Fail(MLSTFailure(entry));
  } else if (std::string sd = fact("sizd"); dir && !sd.empty()) {
    if (!parseInt64(sd, size)) return Fail(MLSTFailure(entry));
  } else if (type == "file") {
    return Fail(MLSTIncomplete(entry));
  }

  std::string modify = fact("modify");
  if (modify.empty()) return Fail(MLSTIncomplete(entry));
  std::string_view mv = modify;
  if (mv.size() > 14) {
    // After the 14 digits only a dot and at least one digit may follow, so a time that ends in a
    // bare dot is refused.
    if (mv[14] != '.' || !IsDigits(mv.substr(15))) return Fail(MLSTIncomplete(entry));
  }
  if (mv.size() < 14 || !IsDigits(mv.substr(0, 14))) return Fail(MLSTIncomplete(entry));
  TimePoint t;
  if (!MakeTime(Num(mv.substr(0, 4)), Num(mv.substr(4, 2)), Num(mv.substr(6, 2)), Num(mv.substr(8, 2)),
                Num(mv.substr(10, 2)), Num(mv.substr(12, 2)), cctz::utc_time_zone(), t)) {
    return Fail(MLSTIncomplete(entry));
  }
  // The zero time stands for "no time" and has to stay exactly zero, so it gets no fraction.
  // Otherwise padding on the right makes nanoseconds of the digits: "5" becomes "500000000", half
  // a second. Digits past the ninth are cut off.
  if (mv.size() > 15 && t != TimePoint{}) {
    std::string frac(mv.substr(15, 9));
    frac.resize(9, '0');
    t += std::chrono::nanoseconds(std::stoll(frac));
  }
  return ftpFile(LastElement(name), size, mode, t, std::string(entry), true);
}

Entry Parsers::parseLIST(std::string_view line, const cctz::time_zone& loc, TimePoint now, bool skip) {
  // The Unix form is tried first, and its error is dropped when it fails. A line that neither
  // parser takes is therefore reported with the DOS parser's error.
  auto ls = parseLISTls(line, loc, now, skip);
  if (ls) return ls;
  return parseLISTdir(line, loc);
}

Entry Parsers::parseLISTls(std::string_view line, const cctz::time_zone& loc, TimePoint now, bool skip) {
  if (line.starts_with("total ")) return std::nullopt;
  // Compiled once, on first use. After the type and three permission groups it passes over three
  // columns, then takes size, month with day, and a time or year. The name is all the rest, so it
  // may hold spaces.
  static const RE2 pattern(
      R"(^\s*(\S)(\S{3})(\S{3})(\S{3})(?:\s+\S+){3}\s+(\d+)\s+(\w+\s+\d+)\s+([\d:]+)\s+(.+)$)");
  std::string type, perms[3], sizeText, monthDay, timeOrYear, name;
  if (!RE2::FullMatch(line, pattern, &type, &perms[0], &perms[1], &perms[2], &sizeText, &monthDay, &timeOrYear, &name)) {
    return Fail(textErr(lib::fmt::Sprintf("failed parsing LIST entry: %s", line)));
  }
  if (skip && (name == "." || name == "..")) return std::nullopt;
  uint32_t mode = 0;
  if (type == "d") mode |= ftpFile::ModeDir;
  if (type == "l") mode |= ftpFile::ModeSymlink;
  for (int i = 0; i < 3; i++) {
    // The shift is 6, 3 and 0 for owner, group and others, so "rwxr-xr-x" gives 0755. An "s" in
    // the third place counts as execute, and the special bit it stands for is not kept.
    uint32_t shift = static_cast<uint32_t>(6 - 3 * i);
    if (perms[i][0] == 'r') mode |= 4u << shift;
    if (perms[i][1] == 'w') mode |= 2u << shift;
    if (perms[i][2] == 'x' || perms[i][2] == 's') mode |= 1u << shift;
  }
  uint64_t size = 0;
  // The pattern has already made sure of digits, so a failure here means that the number is too
  // large.
  if (!ParseUint64(sizeText, size)) {
    return Fail(textErr(lib::fmt::Sprintf("failed parsing LIST entry's size: %s (%s)", "value out of range", line)));
  }
  auto badTime = [&](const char* why) {
    return Fail(textErr(lib::fmt::Sprintf("failed parsing LIST entry's mtime: %s (%s)", why, line)));
  };
  // Month and day: a three-letter month, spaces, a day of one or two digits.
  std::string_view md = monthDay;
  // These are the characters that \s stands for in RE2. The pattern guarantees a run of them
  // between month and day, so both searches find something.
  size_t sp = md.find_first_of(" \t\r\n\f");
  std::string_view mon = md.substr(0, sp);
  std::string_view day = md.substr(md.find_first_not_of(" \t\r\n\f", sp));
  int month = mon.size() == 3 ? MonthOf(mon) : 0;
  if (month == 0) return badTime("cannot parse month");
  if (day.size() > 2 || !IsDigits(day)) return badTime("cannot parse day");
  int dayNum = Num(day);
  TimePoint t;
  size_t colon = timeOrYear.find(':');
  if (colon != std::string::npos) {
    std::string_view hh = std::string_view(timeOrYear).substr(0, colon), mm = std::string_view(timeOrYear).substr(colon + 1);
    // "9:05" passes, while "9:5" and "10:20:30" do not.
    if (hh.empty() || hh.size() > 2 || !IsDigits(hh) || mm.size() != 2 || !IsDigits(mm)) return badTime("cannot parse time");
    // Recent files carry no year: the current one, or the one before for a month that
    // lies ahead, by the server's calendar.
    cctz::civil_second today = cctz::convert(now, loc);
    int year = static_cast<int>(today.year());
    // Only months are compared: in March 2024 an entry of December belongs to 2023, while one of
    // 31 March stays in 2024 even when that day is still to come.
    if (month > today.month()) year--;
    if (!MakeTime(year, month, dayNum, Num(hh), Num(mm), 0, loc, t)) return badTime("value out of range");
  } else {
    if (timeOrYear.size() != 4 || !IsDigits(timeOrYear)) return badTime("cannot parse year");
    // A year in place of the time leaves the hour unknown, so midnight in the listing's zone is
    // used.
    if (!MakeTime(Num(timeOrYear), month, dayNum, 0, 0, 0, loc, t)) return badTime("value out of range");
  }
  return ftpFile(LastElement(name), static_cast<int64_t>(size), mode, t, std::string(line));
}

Entry Parsers::parseLISTdir(std::string_view line, const cctz::time_zone& loc) {
  TimePoint t{};
  // Both date forms take exactly 17 characters, and this test makes each index into d below valid.
  if (line.size() > 17) {
    std::string_view d = line.substr(0, 17);
    // -1 marks two characters that are not both digits; it has to be turned away before MakeTime,
    // which has no lower check for the time fields.
    auto two = [&](size_t at) { return IsDigits(d.substr(at, 2)) ? Num(d.substr(at, 2)) : -1; };
    bool ok = false;
    // "01-02-06  03:04PM"
    if (d[2] == '-' && d[5] == '-' && d.substr(8, 2) == "  " && d[12] == ':' && (d.substr(15) == "AM" || d.substr(15) == "PM")) {
      int mo = two(0), da = two(3), yy = two(6), hh = two(10), mi = two(13);
      if (mo >= 0 && da >= 0 && yy >= 0 && hh >= 1 && hh <= 12 && mi >= 0) {
        // Two-digit years turn at 69: 69 is 1969 and 68 is 2068.
        int year = yy >= 69 ? 1900 + yy : 2000 + yy;
        // hh % 12 makes 12 o'clock the start of its half: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
        int hour = hh % 12 + (d.substr(15) == "PM" ? 12 : 0);
        ok = MakeTime(year, mo, da, hour, mi, 0, loc, t);
      }
    }
    // "2006-01-02  15:04"
    if (!ok) {
      if (IsDigits(d.substr(0, 4)) && d[4] == '-' && d[7] == '-' && d.substr(10, 2) == "  " && d[14] == ':') {
        int mo = two(5), da = two(8), hh = two(12), mi = two(15);
        if (mo >= 0 && da >= 0 && hh >= 0 && mi >= 0) ok = MakeTime(Num(d.substr(0, 4)), mo, da, hh, mi, 0, loc, t);
      }
      if (!ok) {
        return Fail(textErr(lib::fmt::Sprintf("failed parsing LIST entry's mtime: %s (%s)",
                                              "cannot parse as a DOS date", line)));
      }
    }
    line.remove_prefix(17);
  }
  size_t b = line.find_first_not_of(' ');
  std::string_view rest = b == std::string_view::npos ? std::string_view() : line.substr(b);
  uint32_t mode = 0;
  uint64_t size = 0;
  if (rest.starts_with("<DIR>")) {
    mode = ftpFile::ModeDir;
    rest.remove_prefix(5);
  } else {
    size_t space = rest.find(' ');
    // The size must be digits with a space behind them, so a line that ends after its size fails.
    if (space == std::string_view::npos || !ParseUint64(rest.substr(0, space), size)) {
      return Fail(textErr(lib::fmt::Sprintf("failed parsing LIST entry: %s", rest)));
    }
    rest.remove_prefix(space);
  }
  // Only the spaces before the name go; those inside it stay.
  size_t nb = rest.find_first_not_of(' ');
  std::string name(nb == std::string_view::npos ? std::string_view() : rest.substr(nb));
  return ftpFile(std::move(name), static_cast<int64_t>(size), mode, t, std::string(rest));
}

Result<std::string> Parsers::extractDirName(std::string_view msg) {
  // The name reaches from the first quote to the last, so quotes inside it do not end it early. A
  // single quote fails, while "" is accepted as an empty name.
  size_t first = msg.find('"'), last = msg.rfind('"');
  if (first == std::string_view::npos || first + 1 >= msg.size() || last <= first) {
    return Fail(textErr(lib::fmt::Sprintf("failed parsing directory name: %s", msg)));
  }
  std::string_view inner = msg.substr(first + 1, last - first - 1);
  std::string out;
  for (size_t i = 0; i < inner.size(); i++) {
    out += inner[i];
    // A quote inside the name is sent doubled. The first of the pair has just been copied and the
    // second is passed over, so "/a""b" yields /a"b.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') i++;
  }
  return out;
}

}  // namespace libquarn::ferrant
