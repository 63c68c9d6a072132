/*
 * Exercises the CrashPlan importer from XML text to stored profile. Most import tests pass a
 * document to ParseServiceConfig, hand the result to a Source, call Apply on a small starting
 * profile, then inspect that profile and the lines the FixedImportEnv collected. GetSchedule and
 * GetRetentionPolicy are also called directly with hand-made settings, and the Finder runs against
 * a temporary home folder. Results convert to true on success while an Error converts to true on
 * failure, so parsing is checked with ASSERT_TRUE and Apply with ASSERT_FALSE.
 */
#include "quarnc/tasks/importer/crashplan/crashplan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/json/record.h"
#include "lib/json/value.h"
#include "libquarn/retentioncheck.h"
#include "quarnc/sz/source_dir.h"
#include "quarnc/tasks/retention/ranges/ranges.h"
#include "tests/support/golden_json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::importer::crashplan {
namespace {

using libquarn::ScheduleConfig;

// Reads from the source tree, so the tests do not depend on the working directory. A file that
// cannot be opened gives an empty string here; the failure then shows up in the caller's own
// checks.
std::string Testdata(const std::string& name) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/quarnc/tasks/importer/crashplan/testdata/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The creation time and GUID are fixed because the whole profile is later compared with a stored
// one. EXPECT is used since gtest's ASSERT macros need a function returning void.
libquarn::UserProfileConfig StartProfile() {
  libquarn::UserProfileConfig p;
  EXPECT_FALSE(p.InitFromJSON(R"({"Username":"user01","CreateTime":1600000000,"CreationGUID":"cg1"})"));
  return p;
}

TEST(CrashPlanImport, AFileBecomesTheGoldenProfile) {
  auto cfg = ParseServiceConfig(Testdata("my.service.xml"));
  ASSERT_TRUE(cfg) << cfg.error().Text();
  // The last argument is the raw file content, which Apply uses only for the diagnostic copy in
  // this test. The short word "bytes" in place of the real XML keeps the expected Base64 line
  // short and shows that the copy comes from this argument, not from the parsed configuration.
  Source src("/h/AppData/Local/CrashPlan/conf/my.service.xml", "Local user \"U\"", *cfg, "bytes");
  auto profile = StartProfile();
  importcommon::FixedImportEnv env;
  ASSERT_FALSE(src.Apply("dev1", profile, env));

  auto golden = lib::json::Value::Parse(Testdata("golden.json"));
  ASSERT_TRUE(golden) << golden.error().Text();
  // Marshalling and parsing again puts both sides in the same form, so the comparison is between
  // JSON values and not between two layouts of text.
  auto actual = lib::json::Value::Parse(*lib::json::Marshal(profile));
  ASSERT_TRUE(actual);
  // An empty string means the two agree; otherwise the returned text appears in the test's failure
  // output.
  EXPECT_EQ(tests::support::GoldenMismatch(*golden, *actual), "");

  // The diagnostic copy, the sets, and the expression the engine could not compile.
  ASSERT_GE(env.Lines.size(), 4u);
  EXPECT_EQ(env.Lines[0].Text, "Diagnostic information:");
  EXPECT_EQ(env.Lines[1].Text, "H4sIAAAAAAAC/0uqLEktBgDOQ5mxBQAAAA==") << "gzip + Base64 of the file's bytes";
  EXPECT_EQ(env.Lines[2], (importcommon::FixedImportEnv::Line{"Processing backupset 'Docs'...", libquarn::Severity::Info}));
  EXPECT_EQ(env.Lines[3].Severity, libquarn::Severity::Warning);
  // Only the start is compared: what follows the parenthesis is left open, so the wording of the
  // reason may change without breaking the test.
  EXPECT_TRUE(env.Lines[3].Text.starts_with("Failed to import regex '(bad' (")) << env.Lines[3].Text;
}

TEST(CrashPlanImport, MalformedAttributesRejectTheFile) {
  // Wraps one runWindow in the smallest document that reaches it, so a rejection can only come
  // from the attribute under test.
  auto file = [](const std::string& window) {
    return "<config><serviceBackupConfig><backupConfig><backupSets><backupSet id=\"1\"><backupRunWindow>" + window +
           "</backupRunWindow></backupSet></backupSets></backupConfig></serviceBackupConfig></config>";
  };
  // Each bad value sits beside a good neighbour: 6 and 8 day letters fail where 7 pass, and "9:00"
  // fails where "09:00" passes. An empty "always" is accepted, unlike "yes".
  struct Case {
    std::string window, error;  // error empty: the file is read
  } cases[] = {
      {R"(<runWindow days="SMTWHF"/>)", "unexpected value 'SMTWHF' for field 'days' (expected 7 characters)"},
      {R"(<runWindow days="SMTWHFSS"/>)", "unexpected value 'SMTWHFSS' for field 'days' (expected 7 characters)"},
      {R"(<runWindow days="SMTWHFS"/>)", ""},
      {R"(<runWindow startTimeOfDay="9:00"/>)", "unexpected value '9:00' for field 'startTimeOfDay' (expected hh:mm)"},
      {R"(<runWindow startTimeOfDay="09:00"/>)", ""},
      {R"(<runWindow always="yes"/>)", "unexpected value 'yes' for field 'always' (expected true/false)"},
      {R"(<runWindow always=""/>)", ""},
  };
  for (const auto& c : cases) {
    auto r = ParseServiceConfig(file(c.window));
    if (c.error.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not asked of
      // a successful result.
      EXPECT_TRUE(r) << c.window << ": " << r.error().Text();
    } else {
      ASSERT_FALSE(r) << c.window;
      EXPECT_EQ(r.error().Text(), c.error);
    }
  }
  // Well-formed XML with a different root element is refused too; the next case is refused because
  // its inner element is never closed.
  EXPECT_FALSE(ParseServiceConfig("<other/>"));
  EXPECT_FALSE(ParseServiceConfig("<config><x></config>"));
  // ServiceConfig has no field for idleThrottleRate, yet a bad value in it still refuses the whole
  // file: known elements are checked even when the import does not use them.
  auto badInt = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><idleThrottleRate>fast</idleThrottleRate></backupConfig>"
      "</serviceBackupConfig></config>");
  EXPECT_FALSE(badInt) << "an integer element holding letters";
  // An integer past 64 bits is refused, not read as the largest one.
  for (std::string n : {"9223372036854775808", "-9223372036854775809", "99999999999999999999999"}) {
    // The first two numbers lie exactly one step outside the int64_t range, at 2^63 and -2^63 - 1,
    // so a parser that clamps or wraps would be caught at the boundary.
    auto big = ParseServiceConfig("<config><serviceBackupConfig><backupConfig><idleThrottleRate>" + n +
                                  "</idleThrottleRate></backupConfig></serviceBackupConfig></config>");
    ASSERT_FALSE(big) << n;
    EXPECT_NE(big.error().Text().find(n), std::string::npos) << big.error().Text();
  }
  // The largest int64_t itself must still read, which pins the limit from the other side.
  EXPECT_TRUE(ParseServiceConfig("<config><serviceBackupConfig><backupConfig><idleThrottleRate>9223372036854775807"
                                 "</idleThrottleRate></backupConfig></serviceBackupConfig></config>"));
}

TEST(CrashPlanImport, RunWindowsGiveSchedules) {
  // Reduces a schedule to its start times while checking that every entry has the expected
  // frequency type. An empty schedule passes the type check trivially, so the comparison of the
  // returned list is what catches missing entries.
  auto times = [](const std::vector<ScheduleConfig>& s, libquarn::ScheduleFrequencyType f) {
    std::vector<uint64_t> out;
    for (const auto& x : s) {
      EXPECT_EQ(x.FrequencyType, f);
      out.push_back(x.SecondsPast);
    }
    return out;
  };
  // Days, Start and End stay at their defaults here, so Always alone must open the full day.
  // 3600000 ms is one hour, giving 24 daily entries from 0 to 82800.
  RunWindow always;
  always.Always = true;
  std::vector<uint64_t> hours;
  for (uint64_t h = 0; h < 24; h++) hours.push_back(h * 3600);
  EXPECT_EQ(times(GetSchedule(always, 3600000), libquarn::FrequencyTypeDaily), hours);

  // 900000 ms is 15 minutes, but the expected runs are 1800 s apart: 79200 (22:00) and 81000
  // (22:30). The next would be 82800, equal to End, and is left out, so End is exclusive. Weekly
  // times count from the start of day 0, hence 6 * 86400 is added for day 6.
  RunWindow weekend;
  weekend.Days[0] = weekend.Days[6] = true;
  weekend.Start = 22 * 3600;
  weekend.End = 23 * 3600;
  EXPECT_EQ(times(GetSchedule(weekend, 900000), libquarn::FrequencyTypeWeekly),
            (std::vector<uint64_t>{79200, 81000, 6 * 86400 + 79200, 6 * 86400 + 81000}));
  // A negative frequency leaves the window after its first run.
  EXPECT_EQ(times(GetSchedule(weekend, -5000), libquarn::FrequencyTypeWeekly),
            (std::vector<uint64_t>{79200, 6 * 86400 + 79200}));

  // With all seven days set the result is one daily entry, not seven weekly ones. The two-hour
  // frequency is longer than the one-hour window, so only the run at its start, 28800 (08:00),
  // remains.
  RunWindow everyDay;
  for (bool& d : everyDay.Days) d = true;
  everyDay.Start = 8 * 3600;
  everyDay.End = 9 * 3600;
  EXPECT_EQ(times(GetSchedule(everyDay, 7200000), libquarn::FrequencyTypeDaily), (std::vector<uint64_t>{28800}));

  // Start is 79200 and End 21600. A window that ends before it starts is not wrapped past
  // midnight; it yields no entries.
  RunWindow overnight = everyDay;
  overnight.Start = 22 * 3600;
  overnight.End = 6 * 3600;
  EXPECT_TRUE(GetSchedule(overnight, 3600000).empty());
}

TEST(CrashPlanImport, RetentionFollowsTheTableAndNeverKeepsNothing) {
  using libquarn::RetentionRange;
  // Builds an expected range. In the table below, types 902 and 903 carry days, 906 weeks and 905
  // months; 905 also needs MonthOffset 1, or the equality check on the ranges would fail.
  auto range = [](int64_t type, int64_t days, int64_t weeks, int64_t months) {
    RetentionRange r;
    r.Type = type;
    r.Days = days;
    r.Weeks = weeks;
    r.Months = months;
    if (type == 905) r.MonthOffset = 1;
    return r;
  };
  // Inputs are the backup frequency in milliseconds, then the intervals for last week, ninety
  // days, last year and earlier years in minutes. The expected lengths are 7, 91, 365 and
  // 2147483647 days, divided without remainder by 7 for weeks or 30 for months: 91 days become 13
  // weeks or 3 months, and 2147483647 days become 306783378 weeks or 71582788 months. A 0 in a
  // later column adds no range, as in {0, 31, 0, 0, 0}. 30240 minutes are 21 days, the step from
  // type 906 to 905.
  struct Case {
    RetentionSettings in;
    int64_t mode;
    std::vector<RetentionRange> ranges;
  } cases[] = {
      // Every interval at or below the backup frequency (raised to 1800 s).
      {{900000, 30, 0, 0, 0}, 801, {}},
      {{3600000, 60, 60, 60, 60}, 801, {}},
      // Just above it, in the first column: below 1800 s is impossible then, so 903.
      {{0, 31, 0, 0, 0}, 802, {range(902, 2, 0, 0), range(903, 7, 0, 0)}},
      {{0, 7055, 0, 0, 0}, 802, {range(903, 7, 0, 0)}},      // 423300 s
      {{0, 7056, 0, 0, 0}, 802, {range(906, 0, 1, 0)}},      // 423360 s
      {{0, 30239, 0, 0, 0}, 802, {range(906, 0, 1, 0)}},     // below 21 days
      {{0, 15, 7056, 30240, 1}, 802,
       {range(902, 7, 0, 0), range(906, 0, 13, 0), range(905, 0, 0, 12), range(902, 2147483647, 0, 0)}},
      {{0, 60, 1440, 10080, 43200}, 802,
       {range(902, 2, 0, 0), range(903, 7, 0, 0), range(903, 91, 0, 0), range(906, 0, 52, 0),
        range(905, 0, 0, 71582788)}},
      {{0, 60, 20, 10, 5}, 802,
       {range(902, 2, 0, 0), range(903, 7, 0, 0), range(902, 91, 0, 0), range(902, 365, 0, 0),
        range(902, 2147483647, 0, 0)}},
      {{0, 1, 1, 1, 30240}, 802, {range(902, 7, 0, 0), range(902, 91, 0, 0), range(902, 365, 0, 0),
                                  range(905, 0, 0, 71582788)}},
      {{0, 1, 1, 1, 15120}, 802, {range(902, 7, 0, 0), range(902, 91, 0, 0), range(902, 365, 0, 0),
                                  range(906, 0, 306783378, 0)}},
      // The last-week row keeps "0 months": with another range it keeps one month...
      {{0, 30240, 1440, 0, 0}, 802, {range(905, 0, 0, 1), range(903, 91, 0, 0)}},
      // ...and alone it would keep nothing at all, so everything is kept.
      {{0, 30240, 0, 0, 0}, 801, {}},
      // Counts of minutes past what seconds can hold are longer, or shorter, than any row.
      {{0, 0, INT64_MAX, 0, 0}, 802, {range(902, 7, 0, 0), range(905, 0, 0, 3)}},
      {{0, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN}, 801, {}},
  };
  for (const auto& c : cases) {
    auto p = GetRetentionPolicy(c.in);
    EXPECT_EQ(p.Mode, c.mode) << c.in.LastWeek << "/" << c.in.PrevYears;
    // The policy as the profile then brings it in is one the retention runner applies.
    EXPECT_FALSE(libquarn::CheckRetentionPolicy(p)) << libquarn::CheckRetentionPolicy(p).Text();
    // Ranges must be set even in mode 801, where the list is empty; the next line dereferences it.
    ASSERT_TRUE(p.Ranges);
    EXPECT_EQ(*p.Ranges, c.ranges) << c.in.LastWeek << "/" << c.in.LastNinetyDays << "/" << c.in.PrevYears;
  }
}

// The table expects {0, 30240, 0, 0, 0} to give mode 801 without ranges. This runs the actual
// retention code on that policy, because 7 days divided by 30 is 0 months, and a range of that
// length would keep nothing.
TEST(CrashPlanImport, TheLastWeekRowAloneStillKeepsSnapshots) {
  // A month of daily snapshots judged under the imported policy.
  namespace rr = retention::ranges;
  auto now = rr::Now::Local();
  rr::Events events;
  for (int d = 0; d < 30; d++) {
    rr::Event e;
    e.ID = "s" + std::to_string(d);
    // Every time is counted back from the same instant that GetRemovable receives, so the ages are
    // whole multiples of 86400 s, from 0 to 29 days.
    e.Time = lib::json::Time::FromUnix(now.Instant.Unix() - d * 86400LL);
    events.push_back(e);
  }
  auto removable = rr::GetRemovable(events, GetRetentionPolicy({0, 30240, 0, 0, 0}), now);
  // Checked apart from the empty list: a failed evaluation must not pass for "nothing to remove".
  ASSERT_TRUE(removable) << removable.error().Text();
  EXPECT_TRUE(removable->empty()) << removable->size() << " of 30 snapshots would go";
}

// An exclusion the file engine cannot use is left out with a warning (its number stays
// used, as for an empty path); a relative local-copy folder gives a vault without a path.
TEST(CrashPlanImport, UnusableExclusionsAndRelativeFoldersAreNotStored) {
  // The middle exclusion has an unclosed bracket. Numbers run over includes and excludes together,
  // so dropping number 2 leaves INCLUDE-0001 and EXCLUDE-0003. Destination 9 finds its folder
  // through the computerConfig with the same id.
  auto cfg = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><backupSets>"
      "<backupSet id=\"3\"><name>X</name><backupPaths><pathset><paths>"
      "<path include=\"C:/Data/\"/><path exclude=\"C:/Data/[abc\"/><path exclude=\"C:/Data/tmp/\"/>"
      "</paths></pathset></backupPaths><destinations><destination id=\"9\"/></destinations></backupSet>"
      "</backupSets></backupConfig></serviceBackupConfig>"
      "<socialNetworkConfig><computerConfigs><computerConfig id=\"9\"><manifestPath>relative/dir</manifestPath>"
      "</computerConfig></computerConfigs></socialNetworkConfig></config>");
  ASSERT_TRUE(cfg) << cfg.error().Text();
  auto profile = StartProfile();
  importcommon::FixedImportEnv env;
  Source src("/f", "All users", *cfg, "");
  ASSERT_FALSE(src.Apply("dev1", profile, env));
  ASSERT_EQ(profile.Sources->size(), 1u);
  // The whole map is compared, so an extra or renumbered key fails the test as well as a missing
  // one.
  EXPECT_EQ(*profile.Sources->begin()->second.EngineProps,
            (std::map<std::string, std::string>{{"INCLUDE-0001", "C:/Data/"}, {"EXCLUDE-0003", "C:/Data/tmp/"}}));
  ASSERT_EQ(profile.Destinations->size(), 1u);
  EXPECT_EQ(profile.Destinations->begin()->second.LocalcopyPath, "");
  // Information lines, such as the one announcing each set, are filtered out, so the count below
  // covers warnings alone.
  std::vector<std::string> warnings;
  for (const auto& l : env.Lines) {
    if (l.Severity == libquarn::Severity::Warning) warnings.push_back(l.Text);
  }
  ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(warnings);
  EXPECT_TRUE(warnings[0].starts_with("Failed to import exclusion 'C:/Data/[abc' (")) << warnings[0];
  EXPECT_EQ(warnings[1],
            "The local copy folder 'relative/dir' is not an absolute path of this computer; its Storage Vault was "
            "imported without a folder.");
}

// An include path in bytes the file does not declare is skipped, never stored changed.
TEST(CrashPlanImport, TextThatIsNotUTF8IsSkippedNotChanged) {
  // The byte E4 followed by "r" is not a valid UTF-8 sequence. Parsing still succeeds; the path is
  // dropped later, in Apply. The hex escape ends at "r" because that is no hex digit, so a
  // following letter from a to f would change the byte.
  auto cfg = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><backupSets><backupSet id=\"3\"><name>X</name><backupPaths>"
      "<pathset><paths><path include=\"C:/B\xe4r/\"/><path include=\"C:/Ok/\"/></paths></pathset></backupPaths>"
      "</backupSet></backupSets></backupConfig></serviceBackupConfig></config>");
  ASSERT_TRUE(cfg) << cfg.error().Text();
  auto profile = StartProfile();
  importcommon::FixedImportEnv env;
  Source src("/c/my.service.xml", "All users", *cfg, "");
  ASSERT_FALSE(src.Apply("dev1", profile, env));
  ASSERT_EQ(profile.Sources->size(), 1u);
  EXPECT_EQ(*profile.Sources->begin()->second.EngineProps,
            (std::map<std::string, std::string>{{"INCLUDE-0002", "C:/Ok/"}}));
  bool warned = false;
  // The warning is searched for among all lines, so its position does not matter. The expected
  // text holds a backslash, "x" and "e4" as characters: the message shows the bad byte escaped.
  for (const auto& l : env.Lines) {
    warned |= l.Severity == libquarn::Severity::Warning &&
              l.Text == "Skipping INCLUDE-0001 \"C:/B\\xe4r/\" of '/c/my.service.xml': its text is not UTF-8";
  }
  EXPECT_TRUE(warned);
}

// A path that is not a full one would be taken from wherever a backup runs (torvik's
// installation folder), one with ".." leaves the folder it seems to name: both are
// skipped with a warning naming them, and a local-copy folder with ".." gives no path.
TEST(CrashPlanImport, PathsThatAreNoFullPathsOrHoldParentPartsAreSkipped) {
  // The seven paths take the numbers 1 to 7 in document order, and 1, 2, 3 and 6 are skipped.
  // Drive, slash and network share forms all count as full paths. "../up" breaks both rules but is
  // reported as not full, so that check comes before the one for ".." parts.
  auto cfg = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><backupSets>"
      "<backupSet id=\"3\"><name>X</name><backupPaths><pathset><paths>"
      "<path include=\"relative/path\"/><path include=\"../up\"/><path include=\"C:/Data/../x/\"/>"
      "<path include=\"/data/ok/\"/><path include=\"\\\\nas\\share\\\"/><path exclude=\"tmp/\"/>"
      "<path exclude=\"/data/ok/cache/\"/>"
      "</paths></pathset></backupPaths><destinations><destination id=\"9\"/></destinations></backupSet>"
      "</backupSets></backupConfig></serviceBackupConfig>"
      "<socialNetworkConfig><computerConfigs><computerConfig id=\"9\"><manifestPath>/backups/../../etc</manifestPath>"
      "</computerConfig></computerConfigs></socialNetworkConfig></config>");
  ASSERT_TRUE(cfg) << cfg.error().Text();
  auto profile = StartProfile();
  importcommon::FixedImportEnv env;
  Source src("/f", "All users", *cfg, "");
  ASSERT_FALSE(src.Apply("dev1", profile, env));
  ASSERT_EQ(profile.Sources->size(), 1u);
  EXPECT_EQ(*profile.Sources->begin()->second.EngineProps,
            (std::map<std::string, std::string>{{"INCLUDE-0004", "/data/ok/"},
                                                {"INCLUDE-0005", "\\\\nas\\share\\"},
                                                {"EXCLUDE-0007", "/data/ok/cache/"}}));
  // The vault is still created; only its folder is withheld.
  ASSERT_EQ(profile.Destinations->size(), 1u);
  EXPECT_EQ(profile.Destinations->begin()->second.LocalcopyPath, "");
  std::vector<std::string> warnings;
  for (const auto& l : env.Lines) {
    if (l.Severity == libquarn::Severity::Warning) warnings.push_back(l.Text);
  }
  // Comparing the complete list also fixes the order: skipped paths as they appear in the file,
  // then the warning about the vault's folder.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "The path 'relative/path' is not a full path; it was not imported.",
                          "The path '../up' is not a full path; it was not imported.",
                          "The path 'C:/Data/../x/' holds a '..' part; it was not imported.",
                          "The path 'tmp/' is not a full path; it was not imported.",
                          "The local copy folder '/backups/../../etc' holds a '..' part; its Storage Vault was "
                          "imported without a folder.",
                      }));
}

// A NUL would cut the value short: the reference is no XML, and the file is refused.
TEST(CrashPlanImport, ANulCharacterRefusesTheFile) {
  // Covers decimal and hexadecimal references, with a capital X and with extra zeros, and lastly a
  // raw NUL byte. That one needs the explicit length 1, since a string built from the literal
  // alone would be empty.
  for (const std::string& ref : std::vector<std::string>{"&#0;", "&#x0;", "&#X00;", "&#000;", std::string("\0", 1)}) {
    auto cfg = ParseServiceConfig(
        "<config><serviceBackupConfig><backupConfig><backupSets><backupSet id=\"3\"><name>X</name><backupPaths>"
        "<pathset><paths><path include=\"/data/a" +
        ref + "b/\"/></paths></pathset></backupPaths></backupSet></backupSets></backupConfig>"
              "</serviceBackupConfig></config>");
    ASSERT_FALSE(cfg) << ref;
    EXPECT_TRUE(cfg.error().Text().ends_with("holds a NUL character")) << cfg.error().Text();
  }
  // Other character references still read.
  auto cfg = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><backupSets><backupSet id=\"3\"><name>&#65;&#x30;&#10;</name>"
      "</backupSet></backupSets></backupConfig></serviceBackupConfig></config>");
  ASSERT_TRUE(cfg) << cfg.error().Text();
  // 65 is "A", hexadecimal 30 is "0" and 10 is a line feed, which must survive: the name is not
  // trimmed.
  EXPECT_EQ(cfg->BackupSets.at(0).Name, "A0\n");
}

// A file that does not read is named with the reason; it is never passed over in
// silence.
TEST(CrashPlanScan, AFileThatDoesNotReadIsNamed) {
  tests::support::TempDir t("crashplan-scan");
  // Both variables point below the temporary folder, so the scan does not pick up a real
  // installation on the machine running the test. The "sys" folder is never created, so a missing
  // location must not count as an error.
  const std::string home = t.Path() + "/h", drive = t.Path() + "/sys";
  tests::support::ScopedEnv e1("HOME", &home), e2("SYSTEMDRIVE", &drive);
  const std::string file = home + "/AppData/Local/CrashPlan/conf/my.service.xml";
  // Opening an ofstream does not create folders, so the parents have to exist before the first
  // write.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The set is left open here and closed by the next string, so a case can put a window inside it
  // or break off in the middle.
  const std::string set = "<config><serviceBackupConfig><backupConfig><backupSets><backupSet id=\"1\"><name>S</name>";
  const std::string end = "</backupSet></backupSets></backupConfig></serviceBackupConfig></config>";
  // The reason is looked for anywhere in the message, since the text around it may vary. "99:99"
  // and "24:01" have the right shape and fail on their range alone.
  struct Case {
    std::string xml, reason;
  } cases[] = {
      {set + "<backupRunWindow><runWindow", "XML syntax error"},
      {"\x8f\x01\xfe random", "XML syntax error"},
      {set + "<backupRunWindow><runWindow startTimeOfDay=\"99:99\"/></backupRunWindow>" + end,
       "unexpected value '99:99' for field 'startTimeOfDay' (expected hh:mm)"},
      {set + "<backupRunWindow><runWindow endTimeOfDay=\"24:01\"/></backupRunWindow>" + end,
       "unexpected value '24:01' for field 'endTimeOfDay' (expected hh:mm)"},
      {"<config><serviceBackupConfig><backupConfig><idleThrottleRate>99999999999999999999</idleThrottleRate>"
       "</backupConfig></serviceBackupConfig></config>",
       "99999999999999999999"},
  };
  // One Finder serves every case, so each ScanNow must read the file again and carry nothing over
  // from the last result.
  Finder f;
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the scan opens the file. Truncating removes what a longer previous case left behind.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.xml;
    auto found = f.ScanNow();
    // One unreadable file fails the whole scan; no partial list is returned.
    ASSERT_FALSE(found) << c.xml;
    EXPECT_TRUE(found.error().Text().starts_with("Reading '" + file + "': ")) << found.error().Text();
    EXPECT_NE(found.error().Text().find(c.reason), std::string::npos) << found.error().Text();
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << set + end;
  auto found = f.ScanNow();
  ASSERT_TRUE(found) << found.error().Text();
  // After the failures the same Finder reads the corrected file and offers exactly one source, the
  // one in the home folder.
  EXPECT_EQ(found->size(), 1u);
}

TEST(CrashPlanImport, MissingElementsImportWithoutFailing) {
  // Holds a set with no id, name or paths, a destination and a computer without an id, and a
  // computer 9 that matches a destination but has no manifestPath. Each gap must be tolerated by
  // both parsing and Apply.
  auto cfg = ParseServiceConfig(
      "<config><serviceBackupConfig><backupConfig><backupSets><backupSet/>"
      "<backupSet id=\"3\"><name>X</name><destinations><destination id=\"9\"/><destination/></destinations>"
      "</backupSet></backupSets></backupConfig></serviceBackupConfig>"
      "<socialNetworkConfig><computerConfigs><computerConfig id=\"9\"/><computerConfig/></computerConfigs>"
      "</socialNetworkConfig></config>");
  ASSERT_TRUE(cfg) << cfg.error().Text();
  auto profile = StartProfile();
  importcommon::FixedImportEnv env;
  Source src("/f", "All users", *cfg, "");
  ASSERT_FALSE(src.Apply("dev1", profile, env));
  // Two items, neither with a vault to back up to.
  EXPECT_EQ(profile.Sources->size(), 2u);
  // Rules are made per vault, so without vaults there are none. The lists themselves must still be
  // present, because they are dereferenced here.
  EXPECT_TRUE(profile.BackupRules->empty());
  EXPECT_TRUE(profile.Destinations->empty());
}

}  // namespace
}  // namespace quarnc::tasks::importer::crashplan
