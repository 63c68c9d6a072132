// The records of the profile, job, option and result messages: their JSON tables,
// repairs and queries, with expectations written from the key tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/flags/flags.h"
#include "libquarn/backuprule.h"
#include "libquarn/commandoptions.h"
#include "libquarn/destinationconfig.h"
#include "libquarn/deviceconfig.h"
#include "libquarn/emailreports.h"
#include "libquarn/engine1records.h"
#include "libquarn/jobs.h"
#include "libquarn/mongodbconnection.h"
#include "libquarn/retention.h"
#include "libquarn/retentioncheck.h"
#include "libquarn/sourceconfig.h"
#include "libquarn/statistics.h"
#include "libquarn/userpolicy.h"

namespace libquarn {
namespace {

using lib::clock::FakeClock;

// Encodes a record for comparison with expected text. A failed encoding is reported by EXPECT_TRUE
// and then yields an empty string, so the result is not read when there is none and the caller's
// comparison still runs.
template <typename T>
std::string Enc(const T& v) {
  auto s = lib::json::Marshal(v);
  EXPECT_TRUE(s);
  return s ? *s : "";
}

// Decodes into a value-initialized record, so members missing from the text keep their defaults. A
// decoding error fails the test but does not stop it: the record is returned even then.
template <typename T>
T Dec(std::string_view text) {
  T v{};
  lib::Error e = lib::json::Unmarshal(text, v);
  // The streamed message is evaluated just when the expectation fails, so Text() is not called on
  // an empty error.
  EXPECT_FALSE(e) << text << ": " << e.Text();
  return v;
}

// Gives the message of a failed decoding, or an empty string when decoding succeeds. Tests that
// compare it with "" demand a refusal without fixing its wording.
template <typename T>
std::string DecodeError(std::string_view text) {
  T v{};
  lib::Error e = lib::json::Unmarshal(text, v);
  return e ? e.Text() : "";
}

// ---- Retention ----

constexpr const char* kZeroRange = R"("Timestamp":0,"Jobs":0,"Days":0,"Weeks":0,"Months":0,"WeekOffset":0,"MonthOffset":0)";

// Mode 802 alone keeps its ranges; modes 0, 803 and a missing one all end as 801 with an empty
// list. Under 802 the ranges of unknown type go and the rest keep their order: of 899, 900, 904
// and 907, the ranges 900 and 904 remain.
TEST(RetentionTest, RepairByMode) {
  struct Case {
    const char* in;
    std::string want;
  } cases[] = {
      {R"({"Mode":801,"Ranges":[{"Type":900},{"Type":901},{"Type":902}]})", R"({"Mode":801,"Ranges":[]})"},
      {R"({"Mode":0})", R"({"Mode":801,"Ranges":[]})"},
      {R"({})", R"({"Mode":801,"Ranges":[]})"},
      {R"({"Mode":803,"Ranges":[{"Type":900}]})", R"({"Mode":801,"Ranges":[]})"},
      {R"({"Mode":802})", R"({"Mode":802,"Ranges":[]})"},
      {R"({"Mode":802,"Ranges":[{"Type":899},{"Type":900,"Jobs":3},{"Type":904},{"Type":907}]})",
       std::string(R"({"Mode":802,"Ranges":[{"Type":900,"Timestamp":0,"Jobs":3,"Days":0,"Weeks":0,"Months":0,"WeekOffset":0,"MonthOffset":0},{"Type":904,)") +
           kZeroRange + "}]}"},
  };
  for (const auto& c : cases) {
    auto p = Dec<RetentionPolicy>(c.in);
    p.Repair();
    EXPECT_EQ(Enc(p), c.want) << c.in;
    // This copy is taken after the first repair, so the comparison below shows that a second
    // repair finds nothing left to change.
    auto before = p;
    p.Repair();
    EXPECT_EQ(p, before) << "second repair of " << c.in;
  }
  // Without a repair an absent list is written as null. Turning it into [] is the work of Repair,
  // not of the encoder.
  EXPECT_EQ(Enc(RetentionPolicy{}), R"({"Mode":0,"Ranges":null})");
}

// Repair cuts values that are too large and leaves small ones alone: counts and times stop at
// kRepairBound, the weekday at 6 and the day of the month at 30, while -3 days stay -3.
TEST(RetentionTest, RangeBounds) {
  RetentionRange r;
  r.Type = 906;
  // One more than the bound is the smallest count that has to be cut; it comes back as
  // 1125899906842624, which is 2 to the power of 50.
  r.Jobs = kRepairBound + 1;
  r.Timestamp = INT64_MAX;
  r.Days = -3;
  r.WeekOffset = 7;
  r.MonthOffset = 31;
  r.repair();
  EXPECT_EQ(r.Jobs, 1125899906842624);
  EXPECT_EQ(r.Timestamp, 1125899906842624);
  EXPECT_EQ(r.Days, -3);
  EXPECT_EQ(r.WeekOffset, 6);
  EXPECT_EQ(r.MonthOffset, 30);
  // Neither value may move here: -1 is below the weekdays but is not raised to 0, and 30 is the
  // largest day of the month that passes uncut.
  r.WeekOffset = -1;
  r.MonthOffset = 30;
  r.repair();
  EXPECT_EQ(r.WeekOffset, -1);
  EXPECT_EQ(r.MonthOffset, 30);
}

// A policy deletes nothing unless it is in mode 802 and has at least one range of a known type. A
// list holding just types 899 and 907 therefore counts as keeping everything, although it is not
// empty.
TEST(RetentionTest, KeepsEverythingWithoutAUsableRange) {
  struct Case {
    const char* in;
    bool keepsAll;
  } cases[] = {
      {R"({"Mode":801})", true},
      {R"({"Mode":0})", true},
      {R"({"Mode":802})", true},
      {R"({"Mode":802,"Ranges":[]})", true},
      {R"({"Mode":802,"Ranges":[{"Type":899},{"Type":907}]})", true},
      {R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})", false},
  };
  for (const auto& c : cases) {
    auto p = Dec<RetentionPolicy>(c.in);
    EXPECT_EQ(p.KeepsEverything(), c.keepsAll) << c.in;
    // The answer must be the same on both sides of a repair, so callers may ask before or after
    // it. For types 899 and 907 the repair empties the list, which gives the same result by
    // another path.
    p.Repair();
    EXPECT_EQ(p.KeepsEverything(), c.keepsAll) << "repaired " << c.in;
  }
}

// Negative counts and days that do not exist are refused; values repair bounds (a
// weekday past Saturday, a day past the 30th) are refused as they came in and apply
// once bounded.
TEST(RetentionTest, ImpossibleValuesAreRefused) {
  struct Case {
    const char* range;
    const char* refusal;  // empty: applies
    bool repaired = false;  // repair bounds the value: it applies after
  } cases[] = {
      {R"({"Type":900,"Jobs":-5})", "\"the most recent jobs\" has a negative number of jobs (-5)"},
      {R"({"Type":900,"Jobs":0})", ""},
      {R"({"Type":902,"Days":-1})", "\"jobs since a time\" has a negative number of days (-1)"},
      {R"({"Type":902,"Weeks":-2})", "negative number of weeks (-2)"},
      {R"({"Type":902,"Months":-1,"Days":40})", "negative number of months (-1)"},
      {R"({"Type":903,"Days":-3})", "\"the first job of each day\" has a negative number of days (-3)"},
      {R"({"Type":905,"Months":3,"MonthOffset":-3})", "is taken on day -3 of the month, which is not 1 to 31"},
      {R"({"Type":905,"Months":3,"MonthOffset":0})", "is taken on day 0 of the month, which is not 1 to 31"},
      {R"({"Type":905,"Months":3,"MonthOffset":31})", ""},
      {R"({"Type":905,"Months":3,"MonthOffset":32})", "is taken on day 32 of the month", true},
      {R"({"Type":905,"Months":-3,"MonthOffset":5})", "negative number of months (-3)"},
      {R"({"Type":906,"Weeks":4,"WeekOffset":99})", "is taken on weekday 99, which is not 0 (Sunday) to 6 (Saturday)",
       true},
      {R"({"Type":906,"Weeks":4,"WeekOffset":-1})", "is taken on weekday -1"},
      {R"({"Type":906,"Weeks":4,"WeekOffset":0})", ""},
      {R"({"Type":906,"Weeks":-4,"WeekOffset":3})", "negative number of weeks (-4)"},
      // Fields a type does not use are kept as they are, whatever they hold.
      {R"({"Type":900,"Jobs":2,"Days":-9,"WeekOffset":99,"MonthOffset":0})", ""},
      {R"({"Type":901,"Timestamp":-100})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // A valid range goes first and the one under test last, so the policy check has to look past
    // the first range. It also means that the policy is not refused for lacking a usable range.
    auto p = Dec<RetentionPolicy>(std::string(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3},)") + c.range + "]}");
    lib::Error before = CheckRetentionPolicy(p);
    const lib::Error alone = CheckRetentionRange(p.Ranges->back());
    // The policy check must pass on the text of the range check unchanged. The conditions keep
    // Text() from being called on an empty error when the range applies.
    EXPECT_EQ(before ? before.Text() : "", alone ? alone.Text() : "");
    p.Repair();
    lib::Error after = CheckRetentionPolicy(p);
    // A range that applies has to do so before and after the repair. Day 31 is such a case: it is
    // accepted as it came in, and repair then makes it day 30.
    if (std::string(c.refusal).empty()) {
      EXPECT_FALSE(before) << before.Text();
      EXPECT_FALSE(after) << after.Text();
      continue;
    }
    ASSERT_TRUE(before);
    EXPECT_THAT(before.Text(), testing::HasSubstr(c.refusal));
    // Weekday 99 is bounded to 6 and day 32 to 30, so their refusals vanish. Negative values are
    // not bounded, so the second refusal must match the first word for word: -5 jobs are still -5
    // jobs.
    if (c.repaired) {
      EXPECT_FALSE(after) << after.Text();
    } else {
      ASSERT_TRUE(after);
      EXPECT_EQ(after.Text(), before.Text());
    }
  }
  // Keep-everything discards its ranges, bad ones with them.
  auto p = Dec<RetentionPolicy>(R"({"Mode":801,"Ranges":[{"Type":900,"Jobs":-5}]})");
  // In mode 801 the range with -5 jobs plays no part, so the policy is accepted even before Repair
  // removes it.
  EXPECT_FALSE(CheckRetentionPolicy(p));
  p.Repair();
  EXPECT_FALSE(CheckRetentionPolicy(p));
}

// ---- Backup rules and schedules ----

TEST(BackupRuleTest, RepairedRuleGolden) {
  // The input mixes one schedule type that repair keeps with three that it drops, and adds a key
  // the record does not know, which decoding passes over.
  auto r = Dec<BackupRuleConfig>(R"({"Source":"s","Schedules":[{"FrequencyType":8009},{"FrequencyType":8011,"SecondsPast":60,"Offset":30},{"FrequencyType":8016},{"FrequencyType":0}],"StopAfter":5,"Unknown":[1]})");
  // Decoding alone changes nothing: the four schedules are still there and the command lists are
  // null. Offset is written where it is 30 and left out where it is 0.
  EXPECT_EQ(Enc(r),
            R"({"Description":"","CreateTime":0,"ModifyTime":0,"PreExec":null,"PostExec":null,"Source":"s","Destination":"",)"
            R"("Schedules":[{"FrequencyType":8009,"SecondsPast":0},{"FrequencyType":8011,"SecondsPast":60,"Offset":30},{"FrequencyType":8016,"SecondsPast":0},{"FrequencyType":0,"SecondsPast":0}],)"
            R"("EventTriggers":{},"SkipAlreadyRunning":false,"StopAfter":5,"LimitVaultSpeedBps":0,"ReduceDiskConcurrency":false,"UseOnDiskIndexes":false,"AllowZeroFilesSuccess":false})");
  r.Repair();
  // Repair leaves one schedule of the four, type 8011, and clears its offset of 30, so that key is
  // gone from the text. The command lists become [] and StopAfter keeps its 5.
  EXPECT_EQ(Enc(r),
            R"({"Description":"","CreateTime":0,"ModifyTime":0,"PreExec":[],"PostExec":[],"Source":"s","Destination":"",)"
            R"("Schedules":[{"FrequencyType":8011,"SecondsPast":60}],)"
            R"("EventTriggers":{},"SkipAlreadyRunning":false,"StopAfter":5,"LimitVaultSpeedBps":0,"ReduceDiskConcurrency":false,"UseOnDiskIndexes":false,"AllowZeroFilesSuccess":false})");
}

// For type 8015 the offset is reduced to its remainder by SecondsPast: 30000 % 21600 gives 8400. A
// negative offset becomes 0, and with SecondsPast 0 there is no division, so 700 stays. Types 8011
// and 8013 lose their offset altogether. SecondsPast is bounded before the remainder is taken, as
// the case with the largest values shows.
TEST(BackupRuleTest, ScheduleRepair) {
  struct Case {
    uint64_t type, secondsPast;
    int64_t offset;
    uint64_t wantSecondsPast;
    int64_t wantOffset;
  } cases[] = {
      {8015, 21600, 30000, 21600, 8400},
      {8015, 21600, -5, 21600, 0},
      {8015, 0, 700, 0, 700},
      {8015, UINT64_MAX, INT64_MAX, 1125899906842624, INT64_MAX % 1125899906842624},
      {8011, 1125899906842625, 30, 1125899906842624, 0},
      {8013, 18446744073709551615u, -9, 1125899906842624, 0},
  };
  for (auto c : cases) {
    ScheduleConfig s{c.type, c.secondsPast, c.offset};
    s.repair();
    EXPECT_EQ(s.SecondsPast, c.wantSecondsPast) << c.type << " " << c.secondsPast << " " << c.offset;
    EXPECT_EQ(s.Offset, c.wantOffset) << c.type << " " << c.secondsPast << " " << c.offset;
  }
}

// Values of 10000000000 and above are divided by 1000 until they fall below that, so milli-,
// micro- and nanoseconds all end as seconds. 1000000000000000 takes two steps to 1000000000, and
// INT64_MAX takes three to 9223372036. 9999999999 is the last value left alone, and negative ones
// stay as they are.
TEST(BackupRuleTest, MsTimestampsAndTriggers) {
  EXPECT_EQ(repairMsTimestamp(1500000000000), 1500000000);
  EXPECT_EQ(repairMsTimestamp(1000000000000000), 1000000000);
  EXPECT_EQ(repairMsTimestamp(9999999999), 9999999999);
  EXPECT_EQ(repairMsTimestamp(10000000000), 10000000);
  EXPECT_EQ(repairMsTimestamp(-5), -5);
  EXPECT_EQ(repairMsTimestamp(INT64_MAX), 9223372036);

  // Triggers that are off are left out, so a record with none set is written as an empty object.
  EXPECT_EQ(Enc(BackupRuleEventTriggers{}), "{}");
  EXPECT_EQ(Enc(BackupRuleEventTriggers{false, true}), R"({"OnPCBootIfLastJobMissed":true})");
  EXPECT_EQ(Enc(BackupRuleEventTriggers{true, true}), R"({"OnPCBoot":true,"OnPCBootIfLastJobMissed":true})");
  // SecondsPast is unsigned; a negative number is an error in decoding and does not wrap round to
  // a huge interval.
  EXPECT_NE(DecodeError<ScheduleConfig>(R"({"SecondsPast":-1})"), "");
}

// ---- Command options ----

TEST(CommandOptionsTest, ToFlags) {
  using V = std::vector<std::string>;
  // Options at their defaults give no flags at all, so the command line names just what differs
  // from them.
  BackupJobAdvancedOptions b;
  EXPECT_EQ(b.ToFlags(), V{});
  b.StopAfter = 3600;
  b.SkipAlreadyRunning = true;
  b.AllowZeroFilesSuccess = true;
  // The flags come in a fixed order, not in the order the members were set: the limits with their
  // values first, then the switches.
  EXPECT_EQ(b.ToFlags(), (V{"-StopAfter", "3600", "-SkipAlreadyRunning", "-AllowZeroFilesSuccess"}));
  // The record lists SkipAlreadyRunning first and StopAfter second, so -1 is the time limit here.
  // A negative limit gives no flag, just as 0 does.
  b = BackupJobAdvancedOptions{true, -1, 20, true, true, false};
  EXPECT_EQ(b.ToFlags(), (V{"-LimitVaultSpeedBps", "20", "-SkipAlreadyRunning", "-ReduceDiskConcurrency", "-UseOnDiskIndexes"}));

  // Here the type is written even when it is 0, unlike the limits of a backup. An empty path is
  // left out.
  EXPECT_EQ((RestoreJobAdvancedOptions{0, false, ""}.ToFlags()), (V{"-RestoreType", "0"}));
  EXPECT_EQ((RestoreJobAdvancedOptions{3, true, "tar -x -C /t"}.ToFlags()),
            (V{"-RestoreType", "3", "-RestoreDestPath", "tar -x -C /t", "-RestoreOverwriteExistingFiles"}));
  // The file name flag is present even when the name is empty, with an empty argument after it;
  // the three switches appear when set.
  EXPECT_EQ(SearchOptions{}.ToFlags(), (V{"-filename", ""}));
  EXPECT_EQ((SearchOptions{"a.txt", true, true, true}.ToFlags()),
            (V{"-filename", "a.txt", "-byregex", "-exactmatch", "-caseignore"}));
  EXPECT_EQ(DeleteOptions{}.ToFlags(), (V{"-snapshotid", ""}));
}

// Runs arguments through a new flag set and returns the record they produce. FromFlagSet has to
// come before Parse: it registers the flags and ties them to the record, and Parse then fills it.
// The empty output function keeps usage texts out of the test log.
template <typename T>
T ParsedBack(const std::vector<std::string>& args) {
  lib::flags::FlagSet fs("t");
  fs.SetOutput([](std::string_view) {});
  T got;
  got.FromFlagSet(fs);
  EXPECT_FALSE(fs.Parse(args));
  return got;
}

// Writing flags and reading them back must lose nothing but negative limits, so the two lists of
// flag names have to be changed together.
TEST(CommandOptionsTest, ToFlagsParsedByFromFlagSetGivesTheRecordBack) {
  BackupJobAdvancedOptions backups[] = {
      {}, {true, 3600, 1 << 20, true, true, true}, {false, -1, -5, false, true, false}, {true, INT64_MAX, 1, false, false, true}};
  // Each record is copied because the expectation is adjusted below, after its flags have been
  // made from the original values.
  for (auto b : backups) {
    auto got = ParsedBack<BackupJobAdvancedOptions>(b.ToFlags());
    // Limits below 0 produce no flag and come back as the default 0. The third record, with -1 and
    // -5, is therefore expected to return with both at 0.
    b.StopAfter = std::max<int64_t>(b.StopAfter, 0);
    b.LimitVaultSpeedBps = std::max<int64_t>(b.LimitVaultSpeedBps, 0);
    EXPECT_EQ(got, b) << Enc(b);
  }
  // The paths are chosen to be awkward for a parser: quotes, blanks, and one that is itself
  // spelled like a flag. "-RestoreType" must be taken as the value of the flag before it. Type -7
  // shows that a negative number is also read as a value.
  RestoreJobAdvancedOptions restores[] = {
      {}, {1, false, ""}, {3, true, "sh -c 'cat > /dev/null'"}, {-7, true, "-RestoreType"}, {0, false, "/path with blanks"}};
  for (const auto& r : restores) EXPECT_EQ(ParsedBack<RestoreJobAdvancedOptions>(r.ToFlags()), r) << Enc(r);

  // A backup rule's flags are those of its options.
  BackupRuleConfig rule;
  rule.StopAfter = 60;
  rule.Description = "not a flag";
  // The comparison covers the options alone, since the description has no flag and is lost on the
  // way.
  EXPECT_EQ(ParsedBack<BackupRuleConfig>(rule.ToFlags()).Options(), rule.Options());
}

// Parsing accepts one or two dashes, a value after "=" or as the next argument, and "=false" to
// turn a switch off.
TEST(CommandOptionsTest, FlagSetForms) {
  auto r = ParsedBack<RestoreJobAdvancedOptions>({"-RestoreType", "2", "-RestoreDestPath", "X", "-RestoreOverwriteExistingFiles=false"});
  EXPECT_EQ(r, (RestoreJobAdvancedOptions{2, false, "X"}));
  auto s = ParsedBack<SearchOptions>({"--filename=a", "-caseignore"});
  EXPECT_EQ(s, (SearchOptions{"a", false, false, true}));

  lib::flags::FlagSet fs("cmd");
  fs.SetOutput([](std::string_view) {});
  DeleteOptions d;
  d.FromFlagSet(fs);
  EXPECT_TRUE(fs.Parse({"-snapshotid", "x"}));  // the front end's flag is "Snapshotid"
  // A second flag set and record are used, so that nothing left by the failed parse above can
  // affect the result.
  lib::flags::FlagSet fs2("cmd");
  DeleteOptions d2;
  d2.FromFlagSet(fs2);
  EXPECT_FALSE(fs2.Parse({"-Snapshotid", "abc"}));
  EXPECT_EQ(d2.SnapshotID, "abc");
  // An assertion, because the next line reads through the pointer, which is null for a flag that
  // was not registered.
  ASSERT_NE(fs2.Lookup("Snapshotid"), nullptr);
  EXPECT_EQ(fs2.Lookup("Snapshotid")->usage, "Snapshot from which file/dir will be deleted.");

  lib::flags::FlagSet fs3("t");
  fs3.SetOutput([](std::string_view) {});
  // The record starts with values that differ from every default, so the comparison below can tell
  // whether registering has replaced all three.
  RestoreJobAdvancedOptions bad{9, true, "x"};
  bad.FromFlagSet(fs3);  // registering sets the defaults at once
  EXPECT_EQ(bad, RestoreJobAdvancedOptions{});
  // A type that is not a number makes Parse return an error.
  EXPECT_TRUE(fs3.Parse({"-RestoreType", "two"}));
}

// Type 0 needs a path and describes itself by it; type 1 needs none; type 3 is refused without
// one; types 4 and -1 are refused even with one. The path can stand for the whole record just for
// type 0 with overwriting on and a path given: {0, true, "/t"} gives "/t" and true, while the same
// without overwriting gives an empty path and false.
TEST(CommandOptionsTest, RestoreQueriesAndJson) {
  struct Case {
    RestoreJobAdvancedOptions o;
    bool valid;
    std::string describe;
    std::pair<std::string, bool> destOnly;
  } cases[] = {
      {{0, false, ""}, false, "", {"", false}},
      {{0, false, "/t"}, true, "/t", {"", false}},
      {{0, true, "/t"}, true, "/t", {"/t", true}},
      {{1, false, ""}, true, "nowhere (download only)", {"", false}},
      {{2, true, "prog"}, true, "Program Input", {"", false}},
      {{3, false, ""}, false, "Program Input", {"", false}},
      {{4, false, "x"}, false, "???", {"", false}},
      {{-1, false, "x"}, false, "???", {"", false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.o.Valid(), c.valid) << Enc(c.o);
    EXPECT_EQ(c.o.Describe(), c.describe) << Enc(c.o);
    EXPECT_EQ(c.o.RepresentAsDestPathOnly(), c.destOnly) << Enc(c.o);
  }
  // In JSON the member is called Type, while its flag is RestoreType. The quote inside the path
  // has to come out escaped.
  EXPECT_EQ(Enc(RestoreJobAdvancedOptions{2, true, "a\"b"}), R"({"Type":2,"OverwriteExistingFiles":true,"DestPath":"a\"b"})");
  EXPECT_EQ(Enc(SearchOptions{}), R"({"Filename":"","ByRegex":false,"ExactMatch":false,"CaseIgnore":false})");
  EXPECT_EQ(Enc(DeleteOptions{"s"}), R"({"SnapshotID":"s"})");
}

// ---- Jobs ----

TEST(JobsTest, FormatInEnglishAndGerman) {
  // The casts let the test pass codes for which the enumerations may have no name, as a stored job
  // can hold them.
  auto cls = [](uint64_t c, const char* lang) { return Format(static_cast<JobClassification>(c), lang); };
  auto st = [](uint64_t s, const char* lang) { return Format(static_cast<JobStatus>(s), lang); };
  EXPECT_EQ(cls(4001, "en_US"), "Backup");
  EXPECT_EQ(cls(4010, "en_US"), "Verify");
  // Codes without a name of their own fall back to the general word, on both sides of the known
  // ones and at 0.
  for (uint64_t c : {4000u, 4011u, 0u}) EXPECT_EQ(cls(c, "en_US"), "Job") << c;
  struct Case {
    uint64_t code;
    const char* en;
    const char* de;
  } cases[] = {
      {5000, "Success", "Erfolgreich"},
      {6002, "Running (revived)", "Läuft (wiederaufgenommen)"},
      {7006, "Skipped", "Übersprungen"},
      {5001, "Success (other)", "Erfolgreich (sonstige)"},
      {6000, "Running (other)", "Läuft (sonstige)"},
      {6003, "Running (other)", "Läuft (sonstige)"},
      {7008, "Failure (other)", "Fehlschlag (sonstige)"},
      {7999, "Failure (other)", "Fehlschlag (sonstige)"},
      {4999, "Unknown", "Unbekannt"},
      {8000, "Unknown", "Unbekannt"},
      {0, "Unknown", "Unbekannt"},
  };
  // A known status has its own text; others are named by their thousand: 5001 is a success, 6003
  // running, 7999 a failure. 4999 and 8000 lie just outside and are unknown. A language without
  // translations gives the English text.
  for (auto c : cases) {
    EXPECT_EQ(st(c.code, "en_US"), c.en) << c.code;
    EXPECT_EQ(st(c.code, "xx_XX"), c.en) << c.code;
    EXPECT_EQ(st(c.code, "de_DE"), c.de) << c.code;
  }
  EXPECT_EQ(cls(4002, "de_DE"), "Wiederherstellung");
  EXPECT_EQ(cls(12, "de_DE"), "Auftrag");
}

// A line is split at its first two bars into time, severity and message, so "a|b" survives as a
// message. With fewer bars the whole line is quoted as an error at the clock's time. A time that
// cannot be read, or is too large, becomes 0 and not the current time.
TEST(JobsTest, ShortForm) {
  FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(1700000000)));
  struct Case {
    std::string line;
    int64_t time;
    Severity sev;
    std::string message;
  } cases[] = {
      {"abc", 1700000000, Severity::Error, "Corrupt message: 'abc'"},
      {"1|I", 1700000000, Severity::Error, "Corrupt message: '1|I'"},
      {"x|I|hi", 0, Severity::Info, "hi"},
      {"99999999999999999999|I|hi", 0, Severity::Info, "hi"},
      {"-12|W|hi", -12, Severity::Warning, "hi"},
      {"5|WW|hi", 5, Severity::Error, "hi"},
      {"5||hi", 5, Severity::Error, "hi"},
      {"5|Q|hi", 5, Severity::Warning, "[Unknown severity 'Q'] hi"},
      {"5|I|one\ntwo\r", 5, Severity::Info, "one two\r"},
      {"1500000000|W|a|b", 1500000000, Severity::Warning, "a|b"},
  };
  // A severity that is not exactly one character long, such as "WW" or nothing, becomes an error
  // and the message stays as it was. One unknown character becomes a warning and is named in the
  // message. Line feeds turn into blanks; a carriage return is kept.
  for (const auto& c : cases) {
    JobEntry e;
    e.InitFromShortString(c.line, clock);
    EXPECT_EQ(e.Time, c.time) << c.line;
    EXPECT_EQ(e.Severity, c.sev) << c.line;
    EXPECT_EQ(e.Message, c.message) << c.line;
  }
  JobEntry e{1500000000, Severity::Warning, "a|b"};
  EXPECT_EQ(e.ToShortString(), "1500000000|W|a|b");
  JobEntry back;
  // A message with a bar in it must survive writing and reading, which it does because the time
  // and severity before it hold none.
  back.InitFromShortString(e.ToShortString(), clock);
  EXPECT_EQ(back, e);
  // The severity is written as a character in UTF-8: 0x20AC is the euro sign and takes three
  // bytes. -1 is no character, so the next line expects the replacement character U+FFFD.
  EXPECT_EQ((JobEntry{-1, static_cast<Severity>(0x20AC), "m"}.ToShortString()), "-1|\xe2\x82\xac|m");
  EXPECT_EQ((JobEntry{1, static_cast<Severity>(-1), "m"}.ToShortString()), "1|\xef\xbf\xbd|m");
  // JSON carries the severity as a number, here 87, the code of 'W'.
  EXPECT_EQ(Enc(JobEntry{7, Severity::Warning, "w"}), R"({"Time":7,"Severity":87,"Message":"w"})");

  JobEntry now;
  now.InitFrom("hello", static_cast<Severity>('Z'), clock);
  EXPECT_EQ(now.Time, 1700000000);
  // An unknown severity is turned into a warning, and its letter is put before the message so that
  // it is not lost.
  now.AssertSeverityIsValid();
  EXPECT_EQ(now.Message, "[Unknown severity 'Z'] hello");
  EXPECT_EQ(now.Severity, Severity::Warning);
}

// Update raises its first argument in place and never lowers it, in the order Info, Warning,
// Error. The lambda takes its arguments by value and returns the result. Two unset severities give
// Info, so a job with no entries still ends with a valid one.
TEST(JobsTest, SeverityUpdateAndFormat) {
  auto up = [](Severity a, Severity b) {
    Update(a, b);
    return a;
  };
  EXPECT_EQ(up(Severity::Info, Severity::Warning), Severity::Warning);
  EXPECT_EQ(up(Severity::Warning, Severity::Error), Severity::Error);
  EXPECT_EQ(up(Severity::Error, Severity::Info), Severity::Error);
  EXPECT_EQ(up(Severity{}, Severity{}), Severity::Info);
  EXPECT_EQ(Format(Severity::Error), "Error");
  EXPECT_EQ(Format(Severity::Info), "Info");
  EXPECT_EQ(Format(Severity::Warning), "Warning");
  EXPECT_EQ(Format(static_cast<Severity>('X')), "???");
}

TEST(JobsTest, JobDetail) {
  FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(1000)));
  BackupJobDetail d;
  // Set before Init to show that Init fills in the identity, status and start time but does not
  // clear the counters.
  d.TotalFiles = 3;
  d.Init("alice.user", clock);
  // The usual text form of a GUID: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(d.GUID.size(), 36u);
  EXPECT_EQ(d.Classification, JobClassification::Default);
  EXPECT_EQ(d.Status, JobStatus::Running);
  EXPECT_EQ(d.StartTime, 1000);
  EXPECT_EQ(d.TotalFiles, 3);

  // A classification outside 4000 to 4999 is replaced by 4000, at both ends: 3999 and 5000. 4011
  // is kept although it has no name, so a newer kind of job is not lost. A missing one also
  // becomes 4000.
  for (auto [text, want] : std::initializer_list<std::pair<const char*, uint64_t>>{
           {R"({"Classification":4011})", 4011}, {R"({"Classification":3999})", 4000},
           {R"({"Classification":5000})", 4000}, {"{}", 4000}}) {
    BackupJobDetail j;
    EXPECT_FALSE(j.InitFromJSON(text));
    EXPECT_EQ(static_cast<uint64_t>(j.Classification), want) << text;
  }
  BackupJobDetail bad;
  // A negative classification cannot be decoded, and the error is returned, but the record must
  // still be left with the default classification.
  EXPECT_TRUE(bad.InitFromJSON(R"({"Classification":-1})"));
  EXPECT_EQ(bad.Classification, JobClassification::Default);

  BackupJobDetail plain;
  EXPECT_EQ(Enc(plain),
            R"({"GUID":"","Username":"","Classification":0,"Status":0,"StartTime":0,"EndTime":0,"SourceGUID":"","DestinationGUID":"","DeviceID":"",)"
            R"("ClientVersion":"","TotalDirectories":0,"TotalFiles":0,"TotalSize":0,"TotalChunks":0,"UploadSize":0,"DownloadSize":0})");
  // Progress and the cancellation ID are absent from the text above and appear once set. The
  // values 1 to 5 tie each member to its key, whose spelling "RecievedTime" is part of the format.
  plain.Progress = BackupJobProgress{1, 2, 3, 4, 5};
  plain.CancellationID = "c";
  EXPECT_TRUE(Enc(plain).ends_with(R"("DownloadSize":0,"CancellationID":"c","Progress":{"Counter":1,"SentTime":2,"RecievedTime":3,"BytesDone":4,"ItemsDone":5}})"))
      << Enc(plain);
  // null keeps the progress as it was.
  ASSERT_FALSE(lib::json::Unmarshal(R"({"Progress":null})", plain));
  EXPECT_TRUE(plain.Progress.has_value());
}

TEST(JobsTest, DateRangeAndLatest) {
  FakeClock clock(lib::clock::TimePoint(std::chrono::seconds(500)));
  BackupJobDetail j;
  j.StartTime = 100, j.EndTime = 200;
  // Both ends count: a job from 100 to 200 touches the range starting at 200 and the one ending at
  // 100, but misses those that are off by one second.
  EXPECT_TRUE(j.IsWithinDateRange(200, 300, clock));
  EXPECT_TRUE(j.IsWithinDateRange(0, 100, clock));
  EXPECT_FALSE(j.IsWithinDateRange(201, 300, clock));
  EXPECT_FALSE(j.IsWithinDateRange(0, 99, clock));
  // An end before the start is read as the same span turned round, here 100 to 300. The range 250
  // to 260 therefore lies inside it, and 301 is past it.
  j.StartTime = 300, j.EndTime = 100;
  EXPECT_TRUE(j.IsWithinDateRange(250, 260, clock));
  EXPECT_FALSE(j.IsWithinDateRange(301, 400, clock));
  // Still running: from its start to now.
  j.StartTime = 300, j.EndTime = 0;
  // With the clock at 500 the job covers 300 to 500. An end of 0 must not be treated as a reversed
  // span, which would reach from 0 to 300 and match this range.
  EXPECT_FALSE(j.IsWithinDateRange(0, 299, clock));
  EXPECT_TRUE(j.IsWithinDateRange(400, 450, clock));
  EXPECT_TRUE(j.IsWithinDateRange(500, 600, clock));
  EXPECT_FALSE(j.IsWithinDateRange(501, 600, clock));

  BackupJobDetail l;
  // The largest of the known times wins. An end of -5 does not beat the start at 100, the progress
  // sent at 150 beats the one received at 140, and an end of 160 beats them all.
  l.StartTime = 100, l.EndTime = -5;
  EXPECT_EQ(l.LatestTimestamp(), 100);
  l.Progress = BackupJobProgress{0, 150, 140, 0, 0};
  EXPECT_EQ(l.LatestTimestamp(), 150);
  l.EndTime = 160;
  EXPECT_EQ(l.LatestTimestamp(), 160);
}

// ---- Vault, statistics, Protected Items ----

TEST(DestinationConfigTest, KeyOrderAndRepair) {
  // A vault's location settings stand beside its other members. The nested "DestinationLocation"
  // object is an unknown key, so its type 1000 must not replace the 1002 outside it.
  auto v = Dec<DestinationConfig>(R"({"Description":"d","PreExec":null,"DestinationType":1002,"LocalcopyPath":"/p","DestinationLocation":{"DestinationType":1000},"CreateTime":1500000000123456})");
  EXPECT_EQ(v.DestinationType, DestinationTypeLocal);
  EXPECT_FALSE(v.PreExec.has_value());
  v.Repair();
  std::string t = Enc(v);
  // The start of the text fixes the order of the keys, with the vault's own before those of its
  // location. The creation time came in microseconds and is divided by 1000 twice.
  EXPECT_TRUE(t.starts_with(R"({"Description":"d","CreateTime":1500000000,"ModifyTime":0,"PreExec":[],"PostExec":[],"EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":"","RepoInitTimestamp":0,"StorageLimitEnabled":false,"StorageLimitBytes":0,)"
                           R"("Statistics":{"ClientProvidedSize":{"Size":0,"MeasureStarted":0,"MeasureCompleted":0},"ClientProvidedContent":{"MeasureStarted":0,"MeasureCompleted":0,"Components":null}},)"
                           R"("DefaultRetention":{"Mode":801,"Ranges":[]},"DestinationType":1002,"Swift":{},"B2":{},"SpanTargets":[],"LocalcopyPath":"/p",)"))
      << t;
  EXPECT_TRUE(t.ends_with(R"("QuarnBucketKey":""})")) << t;
  EXPECT_EQ(t.find("DestinationLocation"), std::string::npos);
  // The encryption method is unsigned, so -1 is refused in decoding.
  EXPECT_NE(DecodeError<DestinationConfig>(R"({"EncryptionKeyEncryptionMethod":-1})"), "");
}

TEST(StatisticsTest, Golden) {
  EXPECT_EQ(Enc(DestinationStatistics{}),
            R"({"ClientProvidedSize":{"Size":0,"MeasureStarted":0,"MeasureCompleted":0},"ClientProvidedContent":{"MeasureStarted":0,"MeasureCompleted":0,"Components":null}})");
  DestinationStatistics s;
  s.LastSuccessfulDeepVerify_GUID = "j";
  EXPECT_TRUE(Enc(s).ends_with(R"("Components":null},"LastSuccessfulDeepVerify_GUID":"j"})")) << Enc(s);
  // Any start time other than 0 is written, even a negative one.
  s.LastSuccessfulDeepVerify_StartTime = -1;
  EXPECT_TRUE(Enc(s).ends_with(R"("LastSuccessfulDeepVerify_GUID":"j","LastSuccessfulDeepVerify_StartTime":-1})")) << Enc(s);
  // An empty entry in UsedBy is data and is kept. The next check does the same for an empty
  // component list, which stays [] and does not turn into null.
  auto c = Dec<ContentMeasurement>(R"({"Components":[{"Bytes":1,"UsedBy":[""]}]})");
  EXPECT_EQ(Enc(c), R"({"MeasureStarted":0,"MeasureCompleted":0,"Components":[{"Bytes":1,"UsedBy":[""]}]})");
  EXPECT_EQ(Enc(Dec<ContentMeasurement>(R"({"Components":[]})")), R"({"MeasureStarted":0,"MeasureCompleted":0,"Components":[]})");
  // A number in quotes is not converted; decoding reports that it expected a number.
  EXPECT_NE(DecodeError<DestinationStatistics>(R"({"LastSuccessfulDeepVerify_StartTime":"5"})").find("expected number"),
            std::string::npos);
}

TEST(SourceConfigTest, RepairCopyAndGolden) {
  // An empty set of overrides decodes to an absent one.
  auto s = Dec<SourceConfig>(R"({"Engine":"engine1/file","OverrideDestinationRetention":{}})");
  EXPECT_FALSE(s.OverrideDestinationRetention.has_value());
  std::string job = R"({"GUID":"","Username":"","Classification":0,"Status":0,"StartTime":0,"EndTime":0,"SourceGUID":"","DestinationGUID":"","DeviceID":"","ClientVersion":"","TotalDirectories":0,"TotalFiles":0,"TotalSize":0,"TotalChunks":0,"UploadSize":0,"DownloadSize":0})";
  EXPECT_EQ(Enc(s), R"({"Engine":"engine1/file","Description":"","OwnerDevice":"","CreateTime":0,"ModifyTime":0,"PreExec":null,"PostExec":null,"EngineProps":null,"Statistics":{"LastBackupJob":)" +
                        job + "}}");
  // The copy has both maps present even where the source has none, so it can be written to at
  // once, and the source is not changed by taking it.
  auto copy = s.GetCopy();
  EXPECT_FALSE(s.EngineProps.has_value());
  ASSERT_TRUE(copy.EngineProps && copy.OverrideDestinationRetention);
  (*copy.EngineProps)["k"] = "v";
  s.Repair();
  EXPECT_EQ(Enc(s), R"({"Engine":"engine1/file","Description":"","OwnerDevice":"","CreateTime":0,"ModifyTime":0,"PreExec":[],"PostExec":[],"EngineProps":{},"Statistics":{"LastBackupJob":)" +
                        job + "}}");
  // The entry "k" was put into the copy, so an empty map here shows that the two do not share it.
  EXPECT_TRUE(s.EngineProps->empty());
  // Checked on the record itself because empty overrides are left out of the JSON text, where
  // absent and empty look the same.
  EXPECT_TRUE(s.OverrideDestinationRetention && s.OverrideDestinationRetention->empty());

  // Overrides are repaired under their vault IDs; copies share nothing.
  SourceConfig t;
  t.OverrideDestinationRetention.emplace();
  (*t.OverrideDestinationRetention)["v1"] = Dec<RetentionPolicy>(R"({"Mode":3,"Ranges":[{"Type":900}]})");
  t.CreateTime = 1500000000123;
  t.ModifyTime = -4;
  // The copy is taken before the repair. If it shared the policies, its mode would change from 3
  // to 801 along with the source's.
  auto c2 = t.GetCopy();
  t.Repair();
  EXPECT_EQ(Enc(t.OverrideDestinationRetention->at("v1")), R"({"Mode":801,"Ranges":[]})");
  EXPECT_EQ(c2.OverrideDestinationRetention->at("v1").Mode, 3);
  EXPECT_EQ(t.CreateTime, 1500000000);
  EXPECT_EQ(t.ModifyTime, -4);

  EXPECT_EQ(Enc(SourceBasicInfo{"d", 0, RetentionOverrides{}}), R"({"Description":"d","Size":0})");
}

// ---- MongoDB, policy, e-mail, devices, snapshots ----

TEST(MongoDBConnectionTest, Repair) {
  auto m = Dec<MongoDBConnection>(R"({"Server":"db1"})");
  // The expected text is cut in three around the port and the member list, the two values that
  // this repair changes.
  std::string head = R"({"Server":"db1",)";
  std::string rest = R"("Username":"","Password":"","AuthenticationDB":"","MongoShellPath":"","MongodumpPath":"","ReadPreference":"","UseReplica":false,"ReplicaName":"",)";
  std::string tail = R"("UseSSL":false,"ClientSSLPEMPath":"","ServerSSLPEMPath":"","SSLClientKeyPassword":"","AllowInvalidCertificate":false,"AllowInvalidHostname":false,"UseSSH":false})";
  EXPECT_EQ(Enc(m), head + R"("Port":0,)" + rest + R"("ReplicaMembers":null,)" + tail);
  m.Repair();
  EXPECT_EQ(Enc(m), head + R"("Port":27017,)" + rest + R"("ReplicaMembers":[],)" + tail);

  // The SSH settings are filled in, yet repair discards them because the switch is off; they do
  // not turn it on.
  auto dropped = Dec<MongoDBConnection>(R"({"UseSSH":false,"SSHConnection":{"SSHServer":"h:22","SSHAuthMode":2}})");
  dropped.Repair();
  EXPECT_FALSE(dropped.SSHConnection.has_value());
  // With the switch on and no settings, repair adds a blank set. Just port 0 is replaced by the
  // default, so -3 stays.
  auto filled = Dec<MongoDBConnection>(R"({"UseSSH":true,"Port":-3})");
  filled.Repair();
  EXPECT_EQ(filled.Port, -3);
  EXPECT_TRUE(Enc(filled).ends_with(
      R"("UseSSH":true,"SSHConnection":{"SSHServer":"","SSHUsername":"","SSHAuthMode":0,"SSHPassword":"","SSHPrivateKey":"","SSHCustomAuth_UseKnownHostsFile":false,"SSHCustomAuth_KnownHostsFile":""}})"))
      << Enc(filled);
  EXPECT_NE(DecodeError<MongoDBConnection>(R"({"SSHConnection":{"SSHAuthMode":-1}})"), "");
}

TEST(UserPolicyTest, RepairAndTypeAllowed) {
  auto p = Dec<UserPolicy>("{}");
  std::string before = Enc(p);
  EXPECT_NE(before.find(R"("StorageVaultProviders":{"ShouldRestrictProviderList":false,"AllowedProvidersWhenRestricted":null})"), std::string::npos);
  p.Repair();
  // The mandatory exclusions and ModeAdminResetPassword are missing here because they are left out
  // while empty or 0. Repair reaches into the nested policies too: their lists become [] and the
  // default retention gets mode 801.
  EXPECT_EQ(Enc(p),
            R"({"PreventRequestStorageVault":false,"PreventAddCustomStorageVault":false,"PreventEditStorageVault":false,"PreventDeleteStorageVault":false,)"
            R"("StorageVaultProviders":{"ShouldRestrictProviderList":false,"AllowedProvidersWhenRestricted":[]},)"
            R"("PreventNewProtectedItem":false,"PreventEditProtectedItem":false,"PreventDeleteProtectedItem":false,)"
            R"("ProtectedItemEngineTypes":{"ShouldRestrictEngineTypeList":false,"AllowedEngineTypeWhenRestricted":[]},)"
            R"("PreventDeleteSingleSnapshots":false,"PreventChangeAccountPassword":false,"PreventChangeEmailSettings":false,"PreventChangeAccountName":false,)"
            R"("PreventOpenAppUI":false,"HideAppImport":false,"HideAppVersion":false,"PreventOpenWebUI":false,"PreventViewDeviceNames":false,)"
            R"("DefaultEmailReports":{"ShouldOverrideDefaultReports":false,"Reports":[]},"DefaultStorageVaultRetention":{"Mode":801,"Ranges":[]},)"
            R"("EnforceStorageVaultRetention":false,"PreventProtectedItemRetention":false})");
  // A list given as [] is present after decoding, but it is not written again, so this difference
  // does not survive a round trip.
  auto q = Dec<UserPolicy>(R"({"FileAndFolderMandatoryExclusions":[],"ModeAdminResetPassword":-1})");
  EXPECT_TRUE(q.FileAndFolderMandatoryExclusions && q.FileAndFolderMandatoryExclusions->empty());
  EXPECT_EQ(Enc(q).find("FileAndFolderMandatoryExclusions"), std::string::npos);
  EXPECT_NE(Enc(q).find(R"("ProtectedItemEngineTypes":{"ShouldRestrictEngineTypeList":false,"AllowedEngineTypeWhenRestricted":null},"ModeAdminResetPassword":-1,"PreventDeleteSingleSnapshots")"),
            std::string::npos);

  StorageVaultProviderPolicy sv;
  EXPECT_TRUE(sv.TypeAllowed(1000));
  sv.ShouldRestrictProviderList = true;
  // Restricting with no list allows nothing; an absent list does not mean that there is no limit.
  EXPECT_FALSE(sv.TypeAllowed(1000));
  sv.AllowedProvidersWhenRestricted = std::vector<uint64_t>{1003, 1008};
  EXPECT_TRUE(sv.TypeAllowed(1003));
  EXPECT_TRUE(sv.TypeAllowed(1008));
  EXPECT_FALSE(sv.TypeAllowed(1000));
  ProtectedItemEngineTypePolicy et;
  EXPECT_TRUE(et.TypeAllowed("anything"));
  et.ShouldRestrictEngineTypeList = true;
  EXPECT_FALSE(et.TypeAllowed("engine1/file"));
  et.AllowedEngineTypeWhenRestricted = std::vector<std::string>{"engine1/file"};
  EXPECT_TRUE(et.TypeAllowed("engine1/file"));
  // Engine types are compared whole and with case, so neither a capital letter nor a shortened
  // name is let through.
  EXPECT_FALSE(et.TypeAllowed("Engine1/file"));
  EXPECT_FALSE(et.TypeAllowed("engine1/fil"));
  EXPECT_TRUE((ExtraFileExclusion{"x", false, 0}.AppliesHere()));
  EXPECT_FALSE((ExtraFileExclusion{"x", false, 2}.AppliesHere()));
}

TEST(EmailReportsTest, EqualsAndJson) {
  const char* report = R"({"ReportType":1,"SummaryFrequency":[{"FrequencyType":8011,"SecondsPast":5,"Offset":2}],"Filter":{"ClauseType":"and","RuleField":"f","RuleOperator":"eq","RuleValue":"v","ClauseChildren":[{"ClauseType":"c","RuleField":"","RuleOperator":"","RuleValue":""}]}})";
  auto a = Dec<EmailReportConfig>(report);
  // The report has to come back character for character, which also fixes the order of its keys.
  EXPECT_EQ(Enc(a), report);
  auto b = a;
  EXPECT_TRUE(a.Equals(b));
  (*b.SummaryFrequency)[0].Offset = 3;
  EXPECT_FALSE(a.Equals(b));
  // Starting again from a copy leaves one difference at a time, so each comparison proves that its
  // own member is looked at, down to the nested clauses.
  b = a;
  b.Filter.RuleValue = "V";
  EXPECT_FALSE(a.Equals(b));
  b = a;
  (*b.Filter.ClauseChildren)[0].RuleField = "x";
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.SummaryFrequency.reset();
  EXPECT_FALSE(a.Equals(b));
  a.SummaryFrequency.emplace();
  EXPECT_TRUE(a.Equals(b));  // absent and empty compare equal

  // Empty child clauses are left out when written. This keeps the nesting finite, since each
  // clause can hold clauses of its own.
  auto e = Dec<EmailReportConfig>(R"({"Filter":{"ClauseChildren":[]}})");
  EXPECT_EQ(Enc(e), R"({"ReportType":0,"SummaryFrequency":null,"Filter":{"ClauseType":"","RuleField":"","RuleOperator":"","RuleValue":""}})");

  UserCustomEmailSettings s1, s2;
  EmailReportConfig r1, r2;
  r1.ReportType = 1;
  r2.ReportType = 2;
  s1.Reports = std::vector<EmailReportConfig>{r1, r2};
  s2.Reports = std::vector<EmailReportConfig>{r2, r1};
  // The same two reports in another order are not equal.
  EXPECT_FALSE(s1.Equals(s2));
  s2.Reports = s1.Reports;
  EXPECT_TRUE(s1.Equals(s2));

  auto d = Dec<DefaultEmailReportPolicy>(R"({"ShouldOverrideDefaultReports":true})");
  d.Repair();
  EXPECT_EQ(Enc(d), R"({"ShouldOverrideDefaultReports":true,"Reports":[]})");
  // This policy is not repaired, so its list is absent while the other's is empty. The first
  // comparison differs by the switch alone, and once that is set the two are equal.
  DefaultEmailReportPolicy d2;
  EXPECT_FALSE(d.Equals(d2));
  d2.ShouldOverrideDefaultReports = true;
  EXPECT_TRUE(d.Equals(d2));
}

TEST(DeviceConfigTest, Json) {
  EXPECT_EQ(Enc(DeviceConfig{"pc", {}, {}}), R"({"FriendlyName":"pc"})");
  DeviceConfig d{"pc", lib::osinfo::OSInfo{}, std::map<std::string, SourceBasicInfo>{}};
  // A platform version that is present but blank is written as {}, while an empty map of sources
  // is left out.
  EXPECT_EQ(Enc(d), R"({"FriendlyName":"pc","PlatformVersion":{}})");
  d.PlatformVersion->Build = "1";
  EXPECT_EQ(Enc(d), R"({"FriendlyName":"pc","PlatformVersion":{"build":"1"}})");
  // Keys are matched with their case: "Version" is unknown and "version" supplies the 12. An empty
  // "Sources" object decodes to an absent map.
  auto r = Dec<DeviceConfig>(R"({"PlatformVersion":{"Version":"x","version":"12"},"Sources":{}})");
  ASSERT_TRUE(r.PlatformVersion);
  EXPECT_EQ(r.PlatformVersion->Version, "12");
  EXPECT_FALSE(r.Sources.has_value());
  EXPECT_FALSE(Dec<DeviceConfig>(R"({"PlatformVersion":null})").PlatformVersion.has_value());
}

TEST(Engine1SnapshotTest, Json) {
  auto s = Dec<Engine1Snapshot>(R"({"time":"2024-01-02T03:04:05.5Z","tree":"t","comment":"s-1","uid":1,"gid":2,"s":{"x":1}})");
  // The source reference travels under the key "comment".
  EXPECT_EQ(s.SourceRef, "s-1");
  // The time is kept as text, so its fraction comes back exactly as it was. The keys uid, gid and
  // s are not written again.
  EXPECT_EQ(Enc(s), R"({"time":"2024-01-02T03:04:05.5Z","parent":"","tree":"t","paths":null,"comment":"s-1","hostname":"","username":""})");
  s.Paths.emplace();
  EXPECT_NE(Enc(s).find(R"("paths":[])"), std::string::npos);
  // The entries are given as "bb" then "aa", but the text must start with "aa": the list is
  // written in the order of its keys, so equal lists give equal text.
  Engine1SnapshotList list{{"bb", s}, {"aa", Engine1Snapshot{}}};
  std::string t = Enc(list);
  EXPECT_TRUE(t.starts_with(R"({"aa":{"time":"")")) << t;
  // When a key occurs twice the later value wins, so the time is 2.
  auto back = Dec<Engine1SnapshotList>(R"({"aa":{"time":"1"},"aa":{"time":"2"}})");
  EXPECT_EQ(back.at("aa").Time, "2");
}

}  // namespace
}  // namespace libquarn
