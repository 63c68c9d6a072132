/*
 * Checks the import from the scrambled file on disk to the finished profile, with no installation
 * of the other product needed. Most tests build a small XML text, send it through ParseProfile and
 * ApplyProfile onto the same starting profile, and compare the resulting items, rules and the
 * lines kept by a FixedImportEnv. The scan tests begin a step earlier: they scramble files, plant
 * them in a temporary folder, and point environment variables and a registry file at them before
 * running Finder. Schedule times depend on the process's time zone, so a fixture sets UTC and the
 * one test about another zone sets its own. Many warnings are compared word for word, so rewording
 * one in the importer means changing it here too.
 */
#include "quarnc/tasks/importer/ahsay6/ahsay6.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/json/record.h"
#include "lib/json/value.h"
#include "lib/registry/registry.h"
#include "quarnc/sz/source_dir.h"
#include "quarnc/tasks/retention/ranges/ranges.h"
#include "tests/support/golden_json.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::importer::ahsay6 {
namespace {

using importcommon::FixedImportEnv;
using libquarn::Severity;
using tests::support::ScopedEnv;

// The path starts at the source tree, so the working folder of the test run does not matter. A
// file that cannot be opened gives an empty string and no error, which is why callers check the
// result of parsing it.
std::string Testdata(const std::string& name) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/quarnc/tasks/importer/ahsay6/testdata/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The profile the import adds to: it already holds two destinations, and the retention test looks
// up its policy under "V1", so that ID must stay. The check is an EXPECT because an ASSERT returns
// without a value and would not compile in a function that returns one. InitFromJSON gives an
// Error, which tests as false on success.
libquarn::UserProfileConfig StartProfile() {
  libquarn::UserProfileConfig p;
  EXPECT_FALSE(p.InitFromJSON(R"({"Username":"user01","CreateTime":1600000000,"CreationGUID":"cg1","Destinations":{)"
                              R"("V1":{"DestinationType":1003},"L1":{"DestinationType":1002,"LocalcopyPath":"D:/Backups"}}})"));
  return p;
}

// The lines the environment kept, each as its severity letter and text.
std::vector<std::string> Logged(const FixedImportEnv& env) {
  std::vector<std::string> out;
  // The severity's value is itself a letter code, so a cast gives the prefix: a warning comes out
  // as "W " and its text.
  for (const auto& l : env.Lines) out.push_back(std::string(1, static_cast<char>(l.Severity)) + " " + l.Text);
  return out;
}

// Holds the process at UTC while a test runs. tz_ changes TZ while the fixture is being
// constructed, before SetUp, so the tzset there already reads the new value. utc_ must stay
// declared above tz_, since members are initialised in the order of declaration and tz_ takes the
// address of utc_.
class UTCZone : public testing::Test {
 protected:
  void SetUp() override { ::tzset(); }
  void TearDown() override { ::tzset(); }
  std::string utc_ = "UTC";
  ScopedEnv tz_{"TZ", &utc_};
};

using AhsayImport = UTCZone;

// The broad regression test: one file with several sets goes in, and both the whole profile and
// the whole log are compared. A deliberate change to what the import produces needs a new
// golden.json as well as new lines below.
TEST_F(AhsayImport, AFileBecomesTheGoldenProfile) {
  auto root = ParseProfile(Testdata("Profile.xml"));
  ASSERT_TRUE(root) << root.error().Text();
  auto profile = StartProfile();
  FixedImportEnv env;
  ApplyProfile(*root, "dev1", profile, env);

  auto golden = lib::json::Value::Parse(Testdata("golden.json"));
  ASSERT_TRUE(golden) << golden.error().Text();
  // The profile is written out and parsed again so that two JSON values are compared, not two
  // texts. GoldenMismatch describes the first argument's disagreement with the second, and an
  // empty string means they match.
  auto actual = lib::json::Value::Parse(*lib::json::Marshal(profile));
  EXPECT_EQ(tests::support::GoldenMismatch(*golden, *actual), "");

  auto lines = Logged(env);
  // The count is asserted before the indexing, which would run past the end of a shorter list. A
  // set that is imported opens with its "Processing" line and its own warnings follow, while a set
  // for another computer gets a single "Skipping" line instead.
  ASSERT_EQ(lines.size(), 13u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "I Processing backupset 'Files'...");
  // Just the start is compared, because the text in the brackets is the reason given for the bad
  // expression and is not fixed here.
  EXPECT_TRUE(lines[1].starts_with("W Failed to import regex '(unclosed' (")) << lines[1];
  EXPECT_EQ(lines[2], "I Skipping filter for backupset 'Files' that applies to neither files nor directories");
  EXPECT_EQ(lines[3], "W Skipping 1 unsupported filter(s) for backupset 'Files'");
  EXPECT_EQ(lines[4], "I Skipping backupset 'Other' for other machine 'PC02'");
  EXPECT_EQ(lines[5], "I Processing backupset 'Sql'...");
  EXPECT_EQ(lines[6], "W Unrecognized format 'bad' for MS SQL database");
  EXPECT_EQ(lines[7], "I Processing backupset 'Weird'...");
  EXPECT_EQ(lines[8], "W Error importing backupset 'Weird': Unsupported backupset type 'Oracle'");
  EXPECT_EQ(lines[9], "I Processing backupset 'State'...");
  EXPECT_EQ(lines[10], "W Importing advanced retention policies is not yet supported; keeping all backups forever");
  EXPECT_EQ(lines[11],
            "W Importing monthly schedules without a specific date is not yet supported, skipping schedule");
  EXPECT_EQ(lines[12], "W Found a custom schedule with unexpected date format '2030-1-2', skipping");
}

// A value of the wrong kind fails the whole parse, even in an attribute that ProfileRoot does not
// keep, such as ENABLED_MSSQL. An empty flag or number is accepted, and so is any text as a custom
// schedule's DATE, which is judged later, when the schedule is imported. The integer limits are
// tried on both sides: 9223372036854775807 is read, and one more is refused.
TEST_F(AhsayImport, MalformedValuesRejectTheFile) {
  struct Case {
    std::string xml, error;  // error empty: the file is read
  } cases[] = {
      {R"(<ROOT><USER ENABLED_MSSQL="y"/></ROOT>)", "Unexpected value 'y' for field 'ENABLED_MSSQL' (expected Y/N)"},
      {R"(<ROOT><BACKUP_SET WIN_FOLLOW_LINK="yes"/></ROOT>)",
       "Unexpected value 'yes' for field 'WIN_FOLLOW_LINK' (expected Y/N)"},
      {R"(<ROOT><BACKUP_SET><DAILY_SCHEDULE HOUR="ten"/></BACKUP_SET></ROOT>)",
       "Unexpected value 'ten' for field 'HOUR' (expected integer)"},
      {R"(<ROOT><BACKUP_SET><CDP IDLEBKP_CPU_TSH="half"/></BACKUP_SET></ROOT>)",
       "Unexpected value 'half' for field 'IDLEBKP_CPU_TSH' (expected decimal)"},
      {R"(<ROOT><BACKUP_SET><RETENTION_POLICY><RETENTION_SETTING><SETTING DAY="1x"/></RETENTION_SETTING>)"
       R"(</RETENTION_POLICY></BACKUP_SET></ROOT>)",
       "Unexpected value '1x' for field 'DAY' (expected integer)"},
      {R"(<ROOT><USER ENABLED_MSSQL="" ENABLED_MYSQL="N"/><BACKUP_SET><DAILY_SCHEDULE HOUR="" MINUTE="-5"/>)"
       R"(<CDP IDLEBKP_CPU_TSH="0.25"/><CUSTOM_SCHEDULE DATE="anything"/></BACKUP_SET></ROOT>)",
       ""},
      {R"(<PROFILE/>)", "expected element type <ROOT> but have <PROFILE>"},
      // An integer past 64 bits is refused, not read as the largest one.
      {R"(<ROOT><BACKUP_SET><RETENTION_POLICY PERIOD="9223372036854775808"/></BACKUP_SET></ROOT>)",
       "Unexpected value '9223372036854775808' for field 'PERIOD' (expected integer)"},
      {R"(<ROOT><BACKUP_SET><RETENTION_POLICY PERIOD="-9223372036854775809"/></BACKUP_SET></ROOT>)",
       "Unexpected value '-9223372036854775809' for field 'PERIOD' (expected integer)"},
      {R"(<ROOT><BACKUP_SET><DAILY_SCHEDULE/><RETENTION_POLICY PERIOD="9223372036854775807"/></BACKUP_SET></ROOT>)", ""},
  };
  for (const auto& c : cases) {
    auto r = ParseProfile(c.xml);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.xml << ": " << r.error().Text();
      // A case that is to be read needs a set with a DAILY_SCHEDULE, or at(0) throws. The hour is
      // 0 both for HOUR="" and for a schedule with no HOUR at all.
      EXPECT_EQ(r->Backupsets.at(0).Daily.at(0).Hour, 0);
    } else {
      ASSERT_FALSE(r) << c.xml;
      EXPECT_EQ(r.error().Text(), c.error);
    }
  }
  // XML that is not well formed, here a USER element left open, is an error as well and does not
  // give a partly filled root.
  EXPECT_FALSE(ParseProfile("<ROOT><USER></ROOT>"));
}

TEST_F(AhsayImport, SchedulesOfEveryKind) {
  // Wraps the given schedules in a set with one source and returns the profile after the import.
  // The source is written in the SQL Server form so that the same text can serve the SQL Server
  // case at the end of the test.
  auto rules = [](const std::string& children, const std::string& type = "FILE") {
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="s" TYPE=")" + type + R"("><SEL-SOURCE>MSSQL\PC\(local)</SEL-SOURCE>)" +
                             children + "</BACKUP_SET></ROOT>");
    EXPECT_TRUE(root) << root.error().Text();
    auto profile = StartProfile();
    FixedImportEnv env;
    ApplyProfile(*root, "dev1", profile, env);
    return profile;
  };
  using S = libquarn::ScheduleConfig;
  // Schedules of one set share a single rule, which this checks before taking it. It returns a
  // copy, because the profile passed in is a temporary that is gone once the statement ends.
  auto only = [](const libquarn::UserProfileConfig& p) {
    EXPECT_EQ(p.BackupRules->size(), 1u);
    return p.BackupRules->begin()->second;
  };
  auto r = only(rules(R"(<DAILY_SCHEDULE NAME="d" BACKUP_INTERVAL="60"/>)"));
  // The interval is given in minutes and stored in seconds: 60 becomes 3600. A rule with one
  // schedule takes that schedule's name as its description.
  EXPECT_EQ(*r.Schedules, (std::vector<S>{{8015, 3600, 0}}));
  EXPECT_EQ(r.Description, "d");
  r = only(rules(R"(<WEEKLY_SCHEDULE NAME="w" MON="Y" WED="Y" HOUR="21" MINUTE="30"/>)"));
  // One weekly schedule becomes one entry for each chosen day, with the offset counted in seconds
  // from the start of Sunday. 21:30 is 77400, so Monday gives 86400 + 77400 = 163800 and Wednesday
  // 259200 + 77400 = 336600.
  EXPECT_EQ(*r.Schedules, (std::vector<S>{{8013, 86400 + 77400, 0}, {8013, 3 * 86400 + 77400, 0}}));
  r = only(rules(R"(<MONTH_SCHEDULE NAME="m" DATE="1"/>)"));
  // Dates count from 1 and offsets from 0, so the first of the month at midnight is 0. In the same
  // way the third at 04:00, below, is 2 * 86400 + 14400 = 187200.
  EXPECT_EQ(*r.Schedules, (std::vector<S>{{8014, 0, 0}}));
  // A weekly schedule without days adds its name and nothing else.
  r = only(rules(R"(<MONTH_SCHEDULE NAME="m" DATE="3" HOUR="4"/><WEEKLY_SCHEDULE NAME="none"/>)"));
  EXPECT_EQ(*r.Schedules, (std::vector<S>{{8014, 2 * 86400 + 4 * 3600, 0}}));
  // Several names are joined in brackets after "Imported". The weekly name comes before the
  // monthly one although the file has them the other way round, so the order follows the kind of
  // schedule.
  EXPECT_EQ(r.Description, "Imported (none, m)");
  // Without schedules the items come without rules.
  EXPECT_TRUE(rules("").BackupRules->empty());

  // The backup kinds of SQL Server reach SQL Server items only.
  auto file = rules(R"(<DAILY_SCHEDULE NAME="d" BACKUP_TYPE="LOG"/>)");
  for (const auto& [id, s] : *file.Sources) EXPECT_FALSE(s.EngineProps->contains("LOGTRUNC")) << id;
  auto sql = rules(R"(<DAILY_SCHEDULE NAME="d" BACKUP_TYPE="DIFFERENTIAL"/>)", "Microsoft SQL Server");
  ASSERT_EQ(sql.Sources->size(), 1u);
  // The backup kind belongs to the schedule in the file, but ends up as a property of the
  // Protected Item, not of the rule.
  EXPECT_EQ(sql.Sources->begin()->second.EngineProps->at("DIFFERENTIAL"), "1");
}

// The working folder becomes a "cd" in front of the command, joined with "&&" so that the command
// runs after a "cd" that worked. With no folder the command is left as it stands. The folders are
// written with XML escapes, which parsing resolves: &quot; reaches the import as a plain quote and
// is expected as \" in the result, while an ampersand is expected unchanged.
TEST_F(AhsayImport, CommandsRunInTheirWorkingFolder) {
  struct Case {
    std::string dir, command;
  } cases[] = {
      {"", "run.cmd"},
      {R"(C:\Tools)", R"(cd "C:\Tools" && run.cmd)"},
      // A quote in the folder's name stays inside the quoted folder.
      {R"(C:\My &quot;Tools&quot;)", R"(cd "C:\My \"Tools\"" && run.cmd)"},
      {R"(&quot; &amp; del x &amp; &quot;)", R"(cd "\" & del x & \"" && run.cmd)"},
  };
  for (const auto& c : cases) {
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="a" TYPE="System State"><PRE_CMD NAME="p" PATH="run.cmd" WORKING_DIR=")" +
                             c.dir + R"("/></BACKUP_SET></ROOT>)");
    ASSERT_TRUE(root) << root.error().Text();
    auto profile = StartProfile();
    FixedImportEnv env;
    ApplyProfile(*root, "dev1", profile, env);
    // The sets are of type "System State" because that kind gives its one item without any
    // SEL-SOURCE, which keeps the XML down to the part under test.
    ASSERT_EQ(profile.Sources->size(), 1u);
    EXPECT_EQ(*profile.Sources->begin()->second.PreExec, std::vector<std::string>{c.command}) << c.dir;
  }
}

// A custom schedule's day starts at the computer's own midnight, in summer time as in
// winter time and on the days the clock changes.
TEST(AhsayImportBerlin, CustomSchedulesStartAtLocalMidnight) {
  std::string berlin = "Europe/Berlin";
  ScopedEnv tz{"TZ", &berlin};
  ::tzset();
  // The midnights are written as constants so that the expectation does not lean on the same time
  // functions as the import. Their distances show the clock changes: from 2030-03-31 to 2030-04-01
  // there are 82800 seconds, or 23 hours, and from 2030-10-27 to 2030-10-28 there are 90000, or 25
  // hours.
  struct Case {
    std::string date;
    int64_t midnight;  // Unix time of 00:00 in Berlin that day
  } cases[] = {
      {"2030-01-15", 1894662000},  // winter time
      {"2030-03-31", 1901142000},  // the clock moves forward at 02:00: midnight is still winter time
      {"2030-04-01", 1901224800},  // summer time
      {"2030-10-27", 1919282400},  // the clock moves back at 03:00: midnight is still summer time
      {"2030-10-28", 1919372400},  // winter time again
  };
  for (const auto& c : cases) {
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="s" TYPE="System State"><CUSTOM_SCHEDULE NAME="c" DATE=")" +
                             c.date + R"(" HOUR="5" MINUTE="30"/></BACKUP_SET></ROOT>)");
    ASSERT_TRUE(root) << root.error().Text();
    auto profile = StartProfile();
    FixedImportEnv env;
    ApplyProfile(*root, "dev1", profile, env);
    ASSERT_EQ(profile.BackupRules->size(), 1u) << c.date;
    // A custom schedule holds a Unix time, not an offset within a day, week or month. The time of
    // day is added to midnight as plain seconds: 05:30 is 19800, so 2030-01-15 gives 1894662000 +
    // 19800 = 1894681800.
    EXPECT_EQ(*profile.BackupRules->begin()->second.Schedules,
              (std::vector<libquarn::ScheduleConfig>{{8010, static_cast<uint64_t>(c.midnight + 5 * 3600 + 30 * 60), 0}}))
        << c.date;
  }
  ::tzset();
}

TEST_F(AhsayImport, SqlServerPathsAndLogins) {
  // Imports one SQL Server set and gives the properties of its items by instance name, so that the
  // comparisons need no item IDs. The environment belongs to the caller, who reads the log from it
  // afterwards. An item without an INSTANCE property makes at() throw and fails the test.
  auto import = [](const std::string& attrs, const std::string& children, const InstanceLister& lister,
                   FixedImportEnv& env) {
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="q" TYPE="Microsoft SQL Server" )" + attrs + ">" + children +
                             "</BACKUP_SET></ROOT>");
    EXPECT_TRUE(root);
    auto profile = StartProfile();
    ApplyProfile(*root, "dev1", profile, env, lister);
    std::map<std::string, std::map<std::string, std::string>> byInstance;
    for (const auto& [id, s] : *profile.Sources) byInstance[s.EngineProps->at("INSTANCE")] = *s.EngineProps;
    return byInstance;
  };
  FixedImportEnv env;
  // A source that stops at the computer's name means all instances, so each one the lister returns
  // becomes an item of its own with ALL_DATABASES set. The lister is passed in so that the result
  // does not depend on what is installed on the test computer.
  auto all = import(R"(ADMIN_USERNAME="backup" ADMIN_PASSWORD="x")", R"(<SEL-SOURCE>MSSQL\PC01</SEL-SOURCE>)",
                    [] { return Result<std::vector<std::string>>(std::vector<std::string>{"MSSQLSERVER", "SQLEXPRESS"}); },
                    env);
  using M = std::map<std::string, std::string>;
  EXPECT_EQ(all, (std::map<std::string, M>{
                     {"MSSQLSERVER", {{"INSTANCE", "MSSQLSERVER"}, {"USERNAME", "backup"}, {"PASSWORD", "x"}, {"ALL_DATABASES", "1"}}},
                     {"SQLEXPRESS", {{"INSTANCE", "SQLEXPRESS"}, {"USERNAME", "backup"}, {"PASSWORD", "x"}, {"ALL_DATABASES", "1"}}},
                 }));
  EXPECT_EQ(Logged(env).at(1), "I Need to back up all MS SQL instances on this PC - discovered instances: [MSSQLSERVER, SQLEXPRESS]");

  FixedImportEnv env2;
  // Two path forms at once. A bare "MSSQL" also asks for all instances, and as listing them fails,
  // one item with an empty INSTANCE stands for the default one. In the longer path the third part
  // is the instance and all the rest is a single database name, so the backslashes in
  // "db\with\slashes" do not split it further.
  auto fallback = import(R"(ADMIN_USERNAME="sa" LAN_USERNAME="svc")",
                         R"(<SEL-SOURCE>MSSQL</SEL-SOURCE><SEL-SOURCE>MSSQL\PC01\INST\db\with\slashes</SEL-SOURCE>)",
                         [] { return Result<std::vector<std::string>>(lib::Fail(lib::errors::New("no registry"))); }, env2);
  // "sa" without a password, but the Windows login lacks its password: the SQL login.
  EXPECT_EQ(fallback, (std::map<std::string, M>{
                          {"", {{"INSTANCE", ""}, {"USERNAME", "sa"}, {"PASSWORD", ""}, {"ALL_DATABASES", "1"}}},
                          {"INST", {{"INSTANCE", "INST"}, {"USERNAME", "sa"}, {"PASSWORD", ""}, {"DATABASE-0001", "db\\with\\slashes"}}},
                      }));
  EXPECT_EQ(Logged(env2).at(1),
            "W Need to back up all MS SQL instances on this PC, but failed to list instances because: no registry. "
            "Assuming default instance only");

  FixedImportEnv env3;
  // A set with an exclusion but nothing selected gives no item. That is reported as a warning
  // about the set, and the import itself goes on.
  EXPECT_TRUE(import("", R"(<DE-SOURCE>x\y</DE-SOURCE>)", {}, env3).empty());
  EXPECT_EQ(Logged(env3).back(), "W Error importing backupset 'q': No Protected Item generated");
}

// The set names another host, which would normally get it skipped, as 'Other' is in the golden
// test. When the computer's own name cannot be found there is nothing to compare with, so the set
// is kept and the warning says why.
TEST_F(AhsayImport, WithoutAHostNameEverySetIsImported) {
  auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="a" TYPE="System State" SCHEDULE_HOST="ELSEWHERE"/></ROOT>)");
  auto profile = StartProfile();
  FixedImportEnv env;
  env.HostnameFails = true;
  ApplyProfile(*root, "dev1", profile, env);
  EXPECT_EQ(profile.Sources->size(), 1u);
  EXPECT_EQ(Logged(env).at(0),
            "W Couldn't determine hostname for this device (no host name), importing all backupsets without "
            "per-computer filter.");
}

// Checks the effect of the policy, not its fields: the imported policy is handed to the retention
// code, which says what it would remove. Read literally, a period of 0 days or 0 jobs would keep
// none of the snapshots, so the import has to turn it into a policy that removes nothing.
TEST_F(AhsayImport, RetentionThatKeepsNothingKeepsEverything) {
  namespace rr = retention::ranges;
  for (const std::string unit : {"DAYS", "JOBS"}) {
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="a" TYPE="System State"><RETENTION_POLICY UNIT=")" + unit +
                             R"(" PERIOD="0"/></BACKUP_SET></ROOT>)");
    auto profile = StartProfile();
    FixedImportEnv env;
    ApplyProfile(*root, "dev1", profile, env);
    const auto& policy = profile.Sources->begin()->second.OverrideDestinationRetention->at("V1");
    auto now = rr::Now::Local();
    rr::Events events;
    // Ten snapshots a day apart, from now back to nine days ago, all measured from the same "now"
    // that GetRemovable gets. Apart from the newest, they are all older than a period of zero
    // days.
    for (int d = 0; d < 10; d++) events.push_back({"s" + std::to_string(d), lib::json::Time::FromUnix(now.Instant.Unix() - d * 86400LL)});
    auto removable = rr::GetRemovable(events, policy, now);
    ASSERT_TRUE(removable);
    EXPECT_TRUE(removable->empty()) << unit << ": " << removable->size() << " of 10 would go";
  }
}

// A pattern the file engine cannot use would fail every backup of the item: it is left
// out with a warning, and the numbers run on without a gap.
TEST_F(AhsayImport, ExclusionsThatAreNoValidPatternsAreSkipped) {
  auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="f" TYPE="FILE"><SEL-SOURCE>C:\Data</SEL-SOURCE>)"
                           R"(<DE-SOURCE>C:\Data\[old</DE-SOURCE><DE-SOURCE>C:\Data\tmp</DE-SOURCE>)"
                           R"(<FILTER TYPE="CONTAIN" INCLUDE="Y" APPLY_FILE="Y"><PATTERN>[abc</PATTERN>)"
                           R"(<PATTERN>*.bak</PATTERN></FILTER></BACKUP_SET></ROOT>)");
  ASSERT_TRUE(root) << root.error().Text();
  auto profile = StartProfile();
  FixedImportEnv env;
  ApplyProfile(*root, "dev1", profile, env);
  ASSERT_EQ(profile.Sources->size(), 1u);
  const auto& props = *profile.Sources->begin()->second.EngineProps;
  // Inclusions and exclusions share one counter. "C:\Data" takes 0001, "[old" is dropped before it
  // takes a number, "tmp" gets 0002, "[abc" is dropped too, and "*.bak" gets 0003.
  EXPECT_EQ(props, (std::map<std::string, std::string>{
                       {"INCLUDE-0001", "C:\\Data"}, {"EXCLUDE-0002", "C:\\Data\\tmp"}, {"EXCLUDE-0003", "*.bak"}}));
  auto lines = Logged(env);
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[1].starts_with("W Failed to import exclusion 'C:\\Data\\[old' (")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("W Failed to import exclusion '[abc' (")) << lines[2];
}

// Bytes of an encoding the file does not declare would be stored as U+FFFD, another
// path than the one meant: such an entry is skipped with a warning naming it and the
// file, the others are stored exactly.
TEST_F(AhsayImport, TextThatIsNotUTF8IsSkippedNotChanged) {
  // The same name is given twice, with its umlaut as the single byte E4 and then as the UTF-8 pair
  // C3 A4. These are ordinary literals, since a raw one would not turn \x into a byte. A hex
  // escape runs on for as long as hex digits follow; the "r" ends it here, but a letter from a to
  // f would become part of it.
  auto root = ParseProfile("<ROOT><BACKUP_SET NAME=\"f\" TYPE=\"FILE\"><SEL-SOURCE>C:\\Daten\\B\xe4r</SEL-SOURCE>"
                           "<SEL-SOURCE>C:\\Daten\\B\xc3\xa4r</SEL-SOURCE>"
                           "<PRE_CMD PATH=\"echo \xe4\"/><PRE_CMD PATH=\"echo ok\"/></BACKUP_SET></ROOT>");
  ASSERT_TRUE(root) << root.error().Text();
  auto profile = StartProfile();
  FixedImportEnv env;
  ApplyProfile(*root, "dev1", profile, env, {}, "/p/.obm/config/Profile.sys");
  ASSERT_EQ(profile.Sources->size(), 1u);
  const auto& item = profile.Sources->begin()->second;
  // Unlike an invalid pattern, an entry that is not UTF-8 uses up its number: the entry kept is
  // INCLUDE-0002, and the warning can call the skipped one INCLUDE-0001.
  EXPECT_EQ(*item.EngineProps, (std::map<std::string, std::string>{{"INCLUDE-0002", "C:\\Daten\\B\xc3\xa4r"}}));
  EXPECT_EQ(*item.PreExec, std::vector<std::string>{"echo ok"});
  auto lines = Logged(env);
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[1], "W Skipping INCLUDE-0001 \"C:\\\\Daten\\\\B\\xe4r\" of '/p/.obm/config/Profile.sys': its text is "
                      "not UTF-8");
  EXPECT_EQ(lines[2], "W Skipping PRE_CMD \"echo \\xe4\" of '/p/.obm/config/Profile.sys': its text is not UTF-8");
}

// A command or working folder with a line break would be a command of two lines whose
// second runs whether or not the "cd" worked; paths that are no full paths would be
// taken from torvik's own folder; a set name that is not UTF-8 is written out, not
// changed into U+FFFD. Each is said.
TEST_F(AhsayImport, LineBreaksRelativePathsAndNamesThatAreNotUTF8AreSaid) {
  // The line breaks are written as &#10; and &#13; because XML turns a raw line break inside an
  // attribute into a space, and the case would then test nothing. One break sits in a command and
  // the other in a working folder, as either one ends up in the same command line.
  auto root = ParseProfile(
      "<ROOT><BACKUP_SET NAME=\"s\xff\" TYPE=\"FILE\"><SEL-SOURCE>relative\\dir</SEL-SOURCE>"
      "<SEL-SOURCE>C:\\Data\\..\\Windows</SEL-SOURCE><SEL-SOURCE>C:\\Data</SEL-SOURCE>"
      "<DE-SOURCE>tmp</DE-SOURCE><DE-SOURCE>C:\\Data\\tmp</DE-SOURCE>"
      "<PRE_CMD PATH=\"x.cmd&#10;rm -rf /\"/><PRE_CMD PATH=\"y.cmd\" WORKING_DIR=\"C:\\a&#13;\"/>"
      "<POST_CMD PATH=\"z.cmd\" WORKING_DIR=\"C:\\w\"/></BACKUP_SET></ROOT>");
  ASSERT_TRUE(root) << root.error().Text();
  auto profile = StartProfile();
  FixedImportEnv env;
  ApplyProfile(*root, "dev1", profile, env, {}, "/p/.obm/config/Profile.sys");
  ASSERT_EQ(profile.Sources->size(), 1u);
  const auto& item = profile.Sources->begin()->second;
  EXPECT_EQ(item.Description, "s\\xff");
  // The refused paths take no numbers, so "C:\Data" is 0001 although two sources come before it,
  // and the exclusion that is kept is 0002.
  EXPECT_EQ(*item.EngineProps, (std::map<std::string, std::string>{{"INCLUDE-0001", "C:\\Data"},
                                                                   {"EXCLUDE-0002", "C:\\Data\\tmp"}}));
  EXPECT_TRUE(item.PreExec->empty()) << testing::PrintToString(*item.PreExec);
  EXPECT_EQ(*item.PostExec, std::vector<std::string>{"cd \"C:\\w\" && z.cmd"});
  auto lines = Logged(env);
  // Each warning is looked up anywhere in the log, so the order in which paths, commands and the
  // name are handled is left open. The texts show the offending characters in escaped form, so a
  // message stays on one line.
  for (const char* want :
       {"W The name of backupset 's\\xff' is not UTF-8; its Protected Item takes the name with those bytes written "
        "out.",
        "W The path 'relative\\dir' is not a full path; it was not imported.",
        "W The path 'C:\\Data\\..\\Windows' holds a '..' part; it was not imported.",
        "W The path 'tmp' is not a full path; it was not imported.",
        "W Skipping PRE_CMD \"x.cmd\\nrm -rf /\" of '/p/.obm/config/Profile.sys': it holds a line break",
        "W Skipping PRE_CMD \"C:\\\\a\\r\" of '/p/.obm/config/Profile.sys': it holds a line break"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n"
                                                                        << testing::PrintToString(lines);
  }
}

// A NUL would cut a value short ("C:\Data&#0;x" would select C:\Data): no XML holds
// one, and the file is refused.
TEST(AhsayParse, ANulCharacterRefusesTheFile) {
  // The NUL is tried as a decimal reference, as a hexadecimal one with leading zeros, and as the
  // raw byte. The raw one needs the constructor that takes a length, since std::string("\0") would
  // stop at the NUL and be empty.
  for (const std::string& ref : std::vector<std::string>{"&#0;", "&#x000;", std::string("\0", 1)}) {
    auto root = ParseProfile("<ROOT><BACKUP_SET NAME=\"f\" TYPE=\"FILE\"><SEL-SOURCE>C:\\Data" + ref +
                             "x</SEL-SOURCE></BACKUP_SET></ROOT>");
    ASSERT_FALSE(root) << ref;
    EXPECT_TRUE(root.error().Text().ends_with("holds a NUL character")) << root.error().Text();
  }
}

// Hours, minutes, days of the month and intervals outside their ranges would overflow
// the schedule's arithmetic or give a schedule that never runs: each such schedule is
// skipped with a warning, the others stay.
TEST_F(AhsayImport, ScheduleValuesOutsideTheirRangesSkipTheSchedule) {
  using S = libquarn::ScheduleConfig;
  // The first hour shows why the range is checked before any arithmetic: 5124095576030432 * 3600
  // is 3584 more than 2^64, so in 64 bits it would wrap to 3584 and pass for a time shortly before
  // 01:00. The longest interval, 525600 minutes, is 365 days. A schedule with an interval does not
  // use its HOUR, so HOUR="99" beside BACKUP_INTERVAL is kept.
  struct Case {
    std::string schedule;
    std::string warning;  // empty: the schedule is kept
  } cases[] = {
      {R"(<DAILY_SCHEDULE NAME="x" HOUR="5124095576030432"/>)",
       "W Skipping schedule 'x': HOUR is 5124095576030432, outside 0 to 23"},
      {R"(<DAILY_SCHEDULE NAME="x" HOUR="24"/>)", "W Skipping schedule 'x': HOUR is 24, outside 0 to 23"},
      {R"(<DAILY_SCHEDULE NAME="x" MINUTE="-1"/>)", "W Skipping schedule 'x': MINUTE is -1, outside 0 to 59"},
      {R"(<DAILY_SCHEDULE NAME="x" BACKUP_INTERVAL="9223372036854775807"/>)",
       "W Skipping schedule 'x': BACKUP_INTERVAL is 9223372036854775807, outside 1 to 525600"},
      {R"(<DAILY_SCHEDULE NAME="x" BACKUP_INTERVAL="525601"/>)",
       "W Skipping schedule 'x': BACKUP_INTERVAL is 525601, outside 1 to 525600"},
      {R"(<WEEKLY_SCHEDULE NAME="x" MON="Y" MINUTE="60"/>)", "W Skipping schedule 'x': MINUTE is 60, outside 0 to 59"},
      {R"(<MONTH_SCHEDULE NAME="x" DATE="-9223372036854775807"/>)",
       "W Skipping schedule 'x': DATE is -9223372036854775807, outside 1 to 31"},
      {R"(<MONTH_SCHEDULE NAME="x" DATE="32"/>)", "W Skipping schedule 'x': DATE is 32, outside 1 to 31"},
      {R"(<CUSTOM_SCHEDULE NAME="x" DATE="2030-01-02" HOUR="-3"/>)", "W Skipping schedule 'x': HOUR is -3, outside 0 to 23"},
      {R"(<DAILY_SCHEDULE NAME="x" HOUR="23" MINUTE="59"/>)", ""},
      {R"(<DAILY_SCHEDULE NAME="x" BACKUP_INTERVAL="525600" HOUR="99"/>)", ""},
      {R"(<MONTH_SCHEDULE NAME="x" DATE="31"/>)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schedule);
    // The second schedule is valid in each case, so a rule is there to look at and shows that a
    // bad neighbour does not take it away.
    auto root = ParseProfile(R"(<ROOT><BACKUP_SET NAME="s" TYPE="System State">)" + c.schedule +
                             R"(<DAILY_SCHEDULE NAME="ok" HOUR="1"/></BACKUP_SET></ROOT>)");
    ASSERT_TRUE(root) << root.error().Text();
    auto profile = StartProfile();
    FixedImportEnv env;
    ApplyProfile(*root, "dev1", profile, env);
    ASSERT_EQ(profile.BackupRules->size(), 1u);
    const auto& rule = profile.BackupRules->begin()->second;
    auto lines = Logged(env);
    if (c.warning.empty()) {
      EXPECT_EQ(rule.Schedules->size(), 2u);
      EXPECT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    } else {
      EXPECT_EQ(*rule.Schedules, (std::vector<S>{{8011, 3600, 0}}));
      // A skipped schedule leaves no trace in the description either, unlike a weekly schedule
      // without days, whose name is still added.
      EXPECT_EQ(rule.Description, "ok");
      ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
      EXPECT_EQ(lines[1], c.warning);
    }
  }
}

// Goes through the whole search: the service's registry entry leads to the installation folder,
// its "home.txt" and the environment variables lead to profile folders, and the files there are
// de-scrambled and parsed. The later steps each change one setting and scan again with the same
// Finder, so their order matters: a change stays in force for the steps after it.
TEST(AhsayScan, FindsTrustedProfilesInEveryPlace) {
  tests::support::TempDir t("ahsay");
  // Made canonical because paths are compared as exact strings below, and the system's temporary
  // folder may be reached through a symbolic link.
  const std::string T = std::filesystem::canonical(t.Path()).string();
  std::string home = T + "/h", appdata = T + "/a", reg = T + "/registry.json", start = "0x5A", step = "7";
  ScopedEnv e1("HOME", &home), e2("APPDATA", &appdata), e3("PROGRAMDATA", nullptr), e4("QUARN_REGISTRY_FILE", &reg),
      e5(kKeyStartEnv, &start), e6(kKeyStepEnv, &step);
  auto key = lib::registry::Key::Create(lib::registry::Root::kLocalMachine,
                                        "SYSTEM\\CurrentControlSet\\Services\\OBScheduler", lib::registry::kAllAccess);
  ASSERT_TRUE(key);
  ASSERT_FALSE(key->SetStringValue("ImagePath", T + "/inst/bin\\Scheduler.exe"));
  std::filesystem::create_directories(T + "/inst");
  // The blanks, tab, carriage returns and empty line try the trimming of HomeListFolders. "a/.obm"
  // is listed although it also lies in the APPDATA folder, so that the count further down can show
  // it is reported once.
  std::ofstream(T + "/inst/home.txt") << "\r\n   " << T << "/listed  \r\n\r\n\t" << T << "/a/.obm\r\n";

  auto plant = [&](const std::string& folder, const std::string& xml) {
    std::filesystem::create_directories(folder + "/config");
    std::string bytes = xml;
    // Scrambles the text, as the routine is its own inverse. The key must equal the one set
    // through the environment above, "0x5A" and "7", which also shows that a setting may be
    // written in hexadecimal or decimal.
    decryptProfileSysFormat(bytes, {0x5A, 7});
    std::ofstream(folder + "/config/Profile.sys", std::ios::binary) << bytes;
  };
  const std::string user = R"(<ROOT><USER LOGIN_NAME="user01" ALIAS="User One"/></ROOT>)";
  plant(T + "/a/.obm", user);
  plant(T + "/listed", R"(<ROOT><USER LOGIN_NAME="same" ALIAS="same"/></ROOT>)");
  plant(T + "/h/.acb", user);
  // The mode is set with chmod after the folder exists, because the process's umask would take
  // bits away from a mode given on creation.
  ASSERT_EQ(::chmod((T + "/h/.acb/config").c_str(), 0777), 0);

  Finder f;
  auto locations = f.potentialLocations();
  ASSERT_TRUE(locations);
  EXPECT_EQ(std::count(locations->begin(), locations->end(), T + "/a/.obm"), 1);
  EXPECT_EQ(std::count(locations->begin(), locations->end(), T + "/listed"), 1);
  EXPECT_TRUE(std::is_sorted(locations->begin(), locations->end()));

  auto found = f.ScanNow();
  ASSERT_TRUE(found) << found.error().Text();
  std::vector<std::string> names;
  // Sources come in the order of their folders, so "a/.obm" is first. An alias that differs from
  // the login name is shown with the login in brackets, and one that equals it is shown once.
  for (const auto& s : *found) names.push_back(s->Name());
  // The folder that anyone may write is passed over.
  EXPECT_EQ(names, (std::vector<std::string>{"\"User One [user01]\" (AhsayOBM 6.x or compatible)",
                                             "\"same\" (AhsayACB 6.x or compatible)"}));
  EXPECT_EQ(found->at(0)->ConsistentIdentifier(), importcommon::PathIdentifier(T + "/a/.obm/config/Profile.sys"));

  // A quoted service path does not end as expected: "home.txt" is not read.
  ASSERT_FALSE(key->SetStringValue("ImagePath", "\"" + T + "/inst/bin\\Scheduler.exe\""));
  EXPECT_EQ(Finder::appInstallDir().error().Text(), "expected OBScheduler service to end in bin\\Scheduler.exe");
  // "listed" was known from "home.txt" alone and is gone. "a/.obm" is still found, which shows
  // that the APPDATA folder is searched on its own account and that a failure to find the
  // installation does not end the scan.
  EXPECT_EQ(f.ScanNow()->size(), 1u);

  // A file that does not read after de-scrambling fails the whole scan, and its error
  // names the file to mend or remove.
  std::string wrong = "9";
  // The first byte depends on the start value alone and still comes out as "<". The second was
  // scrambled with 0x61 and is now read with 0x63, so the "R" of ROOT becomes "P" and the file no
  // longer parses.
  ScopedEnv e7(kKeyStepEnv, &wrong);
  auto broken = f.ScanNow();
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().Text().starts_with("Reading '" + T + "/a/.obm/config/Profile.sys': "))
      << broken.error().Text();
  // Without the format's key nothing is offered.
  ScopedEnv e8(kKeyStartEnv, nullptr);
  auto none = f.ScanNow();
  // A missing key is a success with an empty list, not an error, even though the step setting is
  // still the wrong one from above.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(AhsayScan, DescramblingIsItsOwnInverseAndWrapsWithinAByte) {
  // Zero bytes make the key itself visible, since exclusive-or with zero leaves it unchanged: 250,
  // 253, then 256 wraps to 0, then 3. A step of 3 takes 256 bytes to come back to its start, so
  // 300 bytes cover a full round and more.
  std::string bytes(300, '\0');
  decryptProfileSysFormat(bytes, {250, 3});
  // The cast is needed because char may be signed, and the byte 250 would then compare as -6.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 250);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 253);
  EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 3);
  decryptProfileSysFormat(bytes, {250, 3});
  EXPECT_EQ(bytes, std::string(300, '\0'));
}

}  // namespace
}  // namespace quarnc::tasks::importer::ahsay6
