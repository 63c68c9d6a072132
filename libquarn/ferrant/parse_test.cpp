/*
 * Feeds literal server replies to the listing parsers and the quoted-name reader and compares each
 * outcome with a hand-written expectation. The listing tables hold Case rows; a loop hands each
 * row's line to a parser and passes the result to Check, which tells apart a failure, a skipped
 * line and an entry. Expected times are built with Utc, and the moment treated as now is a fixed
 * value, so dates without a year give the same answer on whatever day the tests run.
 */
#include <gtest/gtest.h>

#include "libquarn/ferrant/parse.h"

namespace libquarn::ferrant {
namespace {

using lib::clock::TimePoint;

// Civil fields are read as UTC and cast to the clock's own duration so they compare directly with
// ModTime(). Omitted time fields mean midnight. civil_second normalises out-of-range fields, so a
// mistyped date here would shift to another day instead of failing.
TimePoint Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return std::chrono::time_point_cast<TimePoint::duration>(
      cctz::convert(cctz::civil_second(y, mo, d, h, mi, s), cctz::utc_time_zone()));
}

// What a parsed entry must show. mode carries the type bit and the permission bits together, as in
// D | 0755.
struct Want {
  std::string name;
  int64_t size;
  uint32_t mode;
  TimePoint mtime;
};

struct Case {
  std::string line;
  bool skip;
  // Exactly one of: an entry, no entry, or a failure whose text contains this.
  std::optional<Want> want;
  // Read before want: when this is non-empty, want plays no part.
  std::string fails;
};

// Tests the outcomes in the order failure, skipped line, entry. A failing ASSERT leaves only this
// function, so the loops that call it still go on to their next row.
void Check(const Case& c, const lib::Result<std::optional<ftpFile>>& got) {
  // Rows share the same assertions, so the input line is what identifies the failing one.
  SCOPED_TRACE(c.line);
  if (!c.fails.empty()) {
    ASSERT_FALSE(got.has_value());
    EXPECT_NE(got.error().Text().find(c.fails), std::string::npos) << got.error().Text();
    // A parse failure must still be the client's own Error type, with code 0 because no reply code
    // belongs to it, and must not count as temporary.
    auto* fe = lib::errors::As<Error>(got.error());
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->Code(), 0);
    EXPECT_FALSE(fe->Temporary());
    return;
  }
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  // Success without an entry: the outer Result holds a value while the optional inside it is
  // empty.
  if (!c.want) {
    EXPECT_FALSE(got->has_value());
    return;
  }
  ASSERT_TRUE(got->has_value());
  // The first star unwraps the Result, the second the optional; both were asserted above.
  const ftpFile& f = **got;
  EXPECT_EQ(f.Name(), c.want->name);
  EXPECT_EQ(f.Size(), c.want->size);
  EXPECT_EQ(f.Mode(), c.want->mode) << std::oct << f.Mode();
  EXPECT_EQ(f.ModTime(), c.want->mtime);
  // The expectation comes from the mode's type bit, so a row cannot contradict itself about being
  // a folder.
  EXPECT_EQ(f.IsDir(), (c.want->mode & ftpFile::ModeDir) != 0);
}

constexpr uint32_t D = ftpFile::ModeDir;
constexpr uint32_t L = ftpFile::ModeSymlink;

// Pins how facts become a mode: unix.mode=0644 wins over perm; otherwise perm=adfrw gives 0600,
// perm=el gives 0500 and a missing perm gives 0400. Keys and type values match in either case, a
// repeated size takes the last value, and a folder may give its size as sizd or leave it out. With
// skip off, a cdir entry is named "." even when the line says "/".
TEST(FerrantParse, MLSTFacts) {
  // The moment the rows write as 20230102030405; the fraction .25 adds 250 milliseconds to it.
  const auto t = Utc(2023, 1, 2, 3, 4, 5);
  const std::vector<Case> cases = {
      {"type=file;size=1024;modify=20230102030405;perm=adfrw;unix.mode=0644; name.txt", true, Want{"name.txt", 1024, 0644, t}, ""},
      {"Type=File;Size=10;Modify=20230102030405;Perm=el; dir/sub\\x", true, Want{"x", 10, 0500, t}, ""},
      {"type=file;size=1;modify=20230102030405;perm=adfrw; f", true, Want{"f", 1, 0600, t}, ""},
      {"type=file;size=1;modify=20230102030405.25; f", true, Want{"f", 1, 0400, t + std::chrono::milliseconds(250)}, ""},
      {"type=dir;sizd=4096;modify=20230102030405;perm=el; d/", true, Want{"d", 4096, D | 0500, t}, ""},
      {"type=dir;modify=20230102030405; d", true, Want{"d", 0, D | 0400, t}, ""},
      {"type=OS.unix=slink:/x;modify=20230102030405; l", true, Want{"l", 0, L | 0400, t}, ""},
      {"type=file;size=1;size=7;modify=20230102030405; last", true, Want{"last", 7, 0400, t}, ""},
      {"type=cdir;modify=20230102030405; .", true, std::nullopt, ""},
      {"type=pdir;modify=20230102030405; ..", true, std::nullopt, ""},
      {"type=cdir;modify=20230102030405; /", false, Want{".", 0, D | 0400, t}, ""},
      {"type=file;modify=20230102030405; f", true, std::nullopt, "MLST entry incomplete"},
      {"type=file;size=1; f", true, std::nullopt, "MLST entry incomplete"},
      {"type=file;size=1;modify=2023; f", true, std::nullopt, "MLST entry incomplete"},
      {"type=file;size=1;modify=20231302030405; f", true, std::nullopt, "MLST entry incomplete"},
      {"size=1;modify=20230102030405; f", true, std::nullopt, "MLST entry incomplete"},
      {"type=;size=1;modify=20230102030405; f", true, std::nullopt, "MLST entry incomplete"},
      {"type=file;size=x;modify=20230102030405; f", true, std::nullopt, "failed parsing MLST entry"},
      {"type=file;size=1;unix.mode=9;modify=20230102030405; f", true, std::nullopt, "failed parsing MLST entry"},
      {"type=file;size=1;bogus;modify=20230102030405; f", true, std::nullopt, "failed parsing MLST entry"},
      {"type=file;size=1;modify=20230102030405; a; b", true, std::nullopt, "failed parsing MLST entry"},
      {"type=file;size=1;modify=20230102030405 f", true, std::nullopt, "failed parsing MLST entry"},
      // Dates the clock cannot hold are "no time", with or without a fraction.
      {"type=file;size=1;modify=30000101000000; far", true, Want{"far", 1, 0400, TimePoint{}}, ""},
      {"type=file;size=1;modify=99991231235959.999; far", true, Want{"far", 1, 0400, TimePoint{}}, ""},
      {"type=file;size=1;modify=00010101000000; early", true, Want{"early", 1, 0400, TimePoint{}}, ""},
      {"type=file;size=1;modify=22620101000000; edge", true, Want{"edge", 1, 0400, Utc(2262, 1, 1)}, ""},
  };
  // No zone is passed: the expected times show that MLST times are read as UTC.
  for (const auto& c : cases) Check(c, Parsers::parseMLST(c.line, c.skip));
}

// Covers names with spaces, link targets cut to their last part ("/target/dir/t" gives "t"), and
// the setuid letter, which counts as execute but adds no bit of its own, so rwsr-x--x is 0751.
TEST(FerrantParse, UnixLines) {
  // Yearless rows hang on this date. Mar 7 falls in 2024, and Jun 30 stays in 2024 although it is
  // 15 days ahead, but Aug 1 is taken as 2023. Moving it means working out those years again.
  const auto now = Utc(2024, 6, 15, 12);
  const std::vector<Case> cases = {
      {"total 12", true, std::nullopt, ""},
      {"total 12", false, std::nullopt, ""},
      {"drwxr-xr-x 2 user group 4096 Jan 5 2020 folder", true, Want{"folder", 4096, D | 0755, Utc(2020, 1, 5)}, ""},
      {"-rw-r--r-- 1 user group 123 Mar  7 10:20 my file.txt", true, Want{"my file.txt", 123, 0644, Utc(2024, 3, 7, 10, 20)}, ""},
      {"-rw-r--r-- 1 u g 1 aug 1 9:05 future", true, Want{"future", 1, 0644, Utc(2023, 8, 1, 9, 5)}, ""},
      {"-rw-r--r-- 1 u g 1 Jun 30 10:20 later", true, Want{"later", 1, 0644, Utc(2024, 6, 30, 10, 20)}, ""},
      {"lrwxrwxrwx 1 u g 7 Jan 5 2020 link -> /target/dir/t", true, Want{"t", 7, L | 0777, Utc(2020, 1, 5)}, ""},
      {"-rwsr-x--x 1 u g 0 Feb 29 2020 suid", true, Want{"suid", 0, 0751, Utc(2020, 2, 29)}, ""},
      {"drwxr-xr-x 2 u g 4096 Jan 5 2020 .", true, std::nullopt, ""},
      {"drwxr-xr-x 2 u g 4096 Jan 5 2020 ..", true, std::nullopt, ""},
      {"drwxr-xr-x 2 u g 4096 Jan 5 2020 ..", false, Want{"..", 4096, D | 0755, Utc(2020, 1, 5)}, ""},
      {"-rw-r--r-- 1 u g 1 Foo 5 2020 bad", true, std::nullopt, "failed parsing LIST entry's mtime"},
      {"-rw-r--r-- 1 u g 1 Feb 30 2021 bad", true, std::nullopt, "failed parsing LIST entry's mtime"},
      {"-rw-r--r-- 1 u g 1 Jan 5 3000 far", true, Want{"far", 1, 0644, TimePoint{}}, ""},
      // A size beyond 64 bits fails the Unix form; the DOS form then decides.
      {"-rw-r--r-- 1 u g 99999999999999999999 Jan 5 2020 huge", true, std::nullopt, "failed parsing LIST entry's mtime"},
      // Two fields between permissions and size: not the Unix form; the DOS form fails.
      {"drwxr-xr-x 2 user 4096 Jan 5 2020 folder", true, std::nullopt, "failed parsing LIST entry's mtime"},
      {"", true, std::nullopt, "failed parsing LIST entry"},
  };
  for (const auto& c : cases) Check(c, Parsers::parseLIST(c.line, cctz::utc_time_zone(), now, c.skip));
  // Calls the Unix form directly to see its own size error, which parseLIST replaces with the DOS
  // form's error. The Case line is empty because Check uses it only as the trace label.
  Check({"", true, std::nullopt, "failed parsing LIST entry's size"},
        Parsers::parseLISTls("-rw-r--r-- 1 u g 99999999999999999999 Jan 5 2020 huge", cctz::utc_time_zone(), now, true));
}

TEST(FerrantParse, UnixLinesReadInTheServersZone) {
  // A fixed offset has no daylight saving and needs no zone database.
  auto zone = cctz::fixed_time_zone(std::chrono::hours(-5));
  auto got = Parsers::parseLIST("-rw-r--r-- 1 u g 1 Jan 5 2020 f", zone, Utc(2024, 6, 15), true);
  ASSERT_TRUE(got.has_value() && got->has_value());
  // Midnight at five hours behind UTC is 05:00 UTC.
  EXPECT_EQ((*got)->ModTime(), Utc(2020, 1, 5, 5));
  // The year of a recent entry follows the server's calendar: at 02:00 UTC on the
  // first of January it is still December there.
  got = Parsers::parseLIST("-rw-r--r-- 1 u g 1 Dec 31 20:00 f", zone, Utc(2025, 1, 1, 2), true);
  ASSERT_TRUE(got.has_value() && got->has_value());
  // At this now the server's clock shows 21:00 on December 31, 2024, so the entry is an hour old,
  // and 20:00 there is 01:00 UTC on January 1, 2025.
  EXPECT_EQ((*got)->ModTime(), Utc(2025, 1, 1, 1));
}

// These lines reach the DOS form through parseLIST. Two-digit years split between 68 and 70: 68
// gives 2068, 70 gives 1970. 12:00AM is hour 0 and 12:30PM stays at 12. The form carries no
// permissions, so a file's mode is 0, and "." is kept even with skip on.
TEST(FerrantParse, DOSLines) {
  // Needed by the signature only; no expected time below depends on it.
  const auto now = Utc(2024, 6, 15);
  const std::vector<Case> cases = {
      {"01-02-06  03:04PM       <DIR>          My Folder", true, Want{"My Folder", 0, D, Utc(2006, 1, 2, 15, 4)}, ""},
      {"2019-12-31  23:59             1024 report final.txt", true, Want{"report final.txt", 1024, 0, Utc(2019, 12, 31, 23, 59)}, ""},
      {"01-02-70  12:00AM 5 x", true, Want{"x", 5, 0, Utc(1970, 1, 2)}, ""},
      {"10-20-68  12:30PM 5 y", true, Want{"y", 5, 0, Utc(2068, 10, 20, 12, 30)}, ""},
      {"01-02-06  03:04PM       <DIR>          .", true, Want{".", 0, D, Utc(2006, 1, 2, 15, 4)}, ""},
      {"5 short", true, Want{"short", 5, 0, TimePoint{}}, ""},
      {"01-02-06  03:04PM 1,024 x", true, std::nullopt, "failed parsing LIST entry"},
      {"01-02-06  03:04PM 1024", true, std::nullopt, "failed parsing LIST entry"},
      {"13-02-06  03:04PM 1 x", true, std::nullopt, "failed parsing LIST entry's mtime"},
      {"this is no listing line at all", true, std::nullopt, "failed parsing LIST entry's mtime"},
  };
  for (const auto& c : cases) Check(c, Parsers::parseLIST(c.line, cctz::utc_time_zone(), now, c.skip));
}

// A doubled quote inside the name stands for one quote, and text before the opening quote is
// passed over. A quote that is never closed is an error.
TEST(FerrantParse, QuotedFolderNames) {
  struct Q {
    std::string reply;
    std::string want;  // empty: fails
  };
  const std::vector<Q> cases = {
      {"\"/\" is your current location", "/"},
      {"\"/a \"\"b\"\" c\" created", "/a \"b\" c"},
      {"\"\"", ""},
      {"created \"/x y\"", "/x y"},
      {"no quotes here", ""},
      {"ends in \"", ""},
  };
  for (const auto& c : cases) {
    auto got = Parsers::extractDirName(c.reply);
    SCOPED_TRACE(c.reply);
    // An empty want normally means failure, but the reply "" is a valid empty name, so it is
    // singled out by its text. Another row expecting an empty name would need the same exception.
    if (c.want.empty() && c.reply != "\"\"") {
      ASSERT_FALSE(got.has_value());
      EXPECT_NE(got.error().Text().find("failed parsing directory name: "), std::string::npos);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

}  // namespace
}  // namespace libquarn::ferrant
