// The FTP client's listing parsers and its line reader. The first byte picks the form
// of the rest: MLSD/MLST entries, LIST lines (Unix and DOS forms), a 257 reply's
// quoted folder, or the bytes of a control connection for the line reader.
// A date is kept as given or, where the clock cannot hold it, as "no time", and only an
// MLST entry's is the server's own UTC time; the line
// reader gives the same lines and errors whatever the size of the pieces the bytes
// arrive in.
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <vector>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "libquarn/ferrant/conn.h"
#include "libquarn/ferrant/parse.h"

namespace {

using libquarn::ferrant::LineReader;
using libquarn::ferrant::Parsers;
using TimePoint = lib::clock::TimePoint;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

// The UTC civil time of t as YYYYMMDDHHMMSS.
std::string Civil(TimePoint t) {
  auto cs = cctz::convert(std::chrono::time_point_cast<std::chrono::seconds>(t), cctz::utc_time_zone());
  return lib::fmt::Sprintf("%04d%02d%02d%02d%02d%02d", cs.year(), cs.month(), cs.day(), cs.hour(), cs.minute(),
                           cs.second());
}

void Mlst(std::string_view text) {
  for (std::string_view line : Lines(text)) {
    auto e = Parsers::parseMLST(line, (line.size() & 1) != 0);
    if (!e || !*e) continue;
    // A "modify" fact is the server's time in UTC, which a cleanup's grace may rest on.
    FUZZ_CHECK((*e)->ModTimeIsExact(), "an MLST entry's time taken as inexact");
    TimePoint t = (*e)->ModTime();
    if (t == TimePoint{}) continue;
    // The time is the "modify" fact's, to the second.
    // The last "modify" fact counts, as the last of any fact does.
    std::string facts = ";" + Lower(line.substr(0, line.find("; ")));
    size_t at = facts.rfind(";modify=");
    FUZZ_CHECK(at != std::string::npos, "a time without a modify fact");
    std::string given = facts.substr(at + 8, 14);
    FUZZ_CHECK(Civil(t) == given, lib::fmt::Sprintf("%q gave %s", line, Civil(t)));
  }
}

void List(std::string_view text, bool dos) {
  const TimePoint now = TimePoint(std::chrono::seconds(1700000000));
  for (std::string_view line : Lines(text)) {
    if (dos) {
      auto e = Parsers::parseLISTdir(line, cctz::utc_time_zone());
      FUZZ_CHECK(!e || !*e || !(*e)->ModTimeIsExact(), "a LIST line's time taken as exact");
      continue;
    }
    auto any = Parsers::parseLIST(line, cctz::utc_time_zone(), now, (line.size() & 1) != 0);
    // A LIST line's time is read in an assumed zone: never one to free a pack by.
    FUZZ_CHECK(!any || !*any || !(*any)->ModTimeIsExact(), "a LIST line's time taken as exact");
    auto e = Parsers::parseLISTls(line, cctz::utc_time_zone(), now, false);
    if (!e || !*e) continue;
    TimePoint t = (*e)->ModTime();
    if (t == TimePoint{}) continue;
    // A Unix line's ninth word is a year or a time; a year is the entry's.
    std::vector<std::string_view> words;
    for (size_t i = 0; i < line.size() && words.size() < 9;) {
      size_t b = line.find_first_not_of(" \t\r\n\f\v", i);
      if (b == std::string_view::npos) break;
      size_t end = line.find_first_of(" \t\r\n\f\v", b);
      if (end == std::string_view::npos) end = line.size();
      words.push_back(line.substr(b, end - b));
      i = end;
    }
    if (words.size() == 9 && words[7].size() == 4 && words[7].find(':') == std::string_view::npos) {
      FUZZ_CHECK(Civil(t).substr(0, 4) == words[7], lib::fmt::Sprintf("%q gave %s", line, Civil(t)));
    }
  }
}

std::vector<std::string> ReadLines(std::string_view bytes, size_t piece, size_t max) {
  size_t at = 0;
  LineReader r(
      [&](std::span<uint8_t> p) -> lib::Result<size_t> {
        if (at == bytes.size()) return lib::Fail(lib::io::Eof());
        size_t n = std::min({p.size(), piece, bytes.size() - at});
        std::copy_n(bytes.data() + at, n, p.data());
        at += n;
        return n;
      },
      max);
  std::vector<std::string> out;
  for (;;) {
    auto line = r.ReadLine();
    if (!line) {
      out.push_back(line.error() == lib::io::Eof() ? "<end>" : "<error " + line.error().Text() + ">");
      return out;
    }
    out.push_back(std::move(*line));
  }
}

void Reader(fuzz::Input& in) {
  size_t max = 1 + in.Byte();
  size_t piece = 1 + in.Byte() % 13;
  std::string_view bytes = in.Rest();
  auto whole = ReadLines(bytes, bytes.size() + 1, max);
  FUZZ_CHECK(ReadLines(bytes, piece, max) == whole, lib::fmt::Sprintf("pieces of %d bytes", piece));
  if (bytes.find('\r') == std::string_view::npos && whole.back() == "<end>") {
    std::string joined;
    for (size_t i = 0; i + 1 < whole.size(); ++i) joined += whole[i] + "\n";
    std::string given(bytes);
    if (!given.empty() && given.back() != '\n') given += '\n';
    FUZZ_CHECK(joined == given, "the lines are not the bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.Byte() % 5) {
    case 0: Mlst(in.Rest()); break;
    case 1: List(in.Rest(), false); break;
    case 2: List(in.Rest(), true); break;
    case 3: static_cast<void>(Parsers::extractDirName(in.Rest())); break;
    default: Reader(in); break;
  }
  return 0;
}
