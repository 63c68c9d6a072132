// "import-scan-options" and "import-apply" as the GUI and the dispatcher run them: the
// real torvik over settings files of the two other products placed where they keep
// them, against the test backup server that keeps the profile and its hash.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "lib/encoding/base64/base64.h"
#include "lib/json/record.h"
#include "lib/json/value.h"
#include "libquarn/userprofile.h"
#include "quarnc/sz/source_dir.h"
#include "quarnc/tasks/importer/ahsay6/ahsay6.h"
#include "quarnc/tasks/importer/importcommon/importcommon.h"
#include "tests/support/backup_server.h"
#include "tests/support/golden_json.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::BackupServer;
using tests::support::TorvikRun;
using V = std::vector<std::string>;

// Runs the real program as a child process against settings files planted in a temporary folder,
// and checks what it prints and what it leaves on an in-process backup server. The fixture starts
// the server with one account, and Env() points the child at the planted files. A scan prints each
// configuration under an identifier made from its path; an apply takes one such identifier and is
// judged by the server's job record and the stored profile. Normalising random IDs and times lets
// that profile be compared with a golden file. A separate test at the end runs the backup engine
// on a vault without a path.
constexpr const char* kUser = "user01";
constexpr const char* kPassword = "secret";

// Reads a file of the source tree byte for byte. A file that cannot be opened gives an empty
// string, so a wrong path shows up only in the check that uses the text.
std::string Source(const std::string& rel) {
  std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TorvikImport : public testing::Test {
 protected:
  void SetUp() override {
    // Links are resolved once here, so each path built from T, and each identifier made from such
    // a path, has one spelling.
    T = std::filesystem::canonical(tmp_.Path()).string();
    // Over HTTPS, so that the only warnings of a job are the import's own.
    auto ca = tests::support::MakeTestCA(T);
    ASSERT_TRUE(ca) << ca.error().Text();
    ca_ = ca->CA;
    BackupServer::Settings settings;
    settings.Http = tests::support::HttpServer::Options::TLS(ca->Server.Cert, ca->Server.Key);
    srv_ = std::make_unique<BackupServer>(settings);
    // The account starts with one destination, V1. The apply tests rely on it: imported rules for
    // off-site storage must point to V1 instead of a new destination.
    srv_->AddAccount(kUser, kPassword,
                    R"({"Username":"user01","CreateTime":1600000000,"CreationGUID":"cg1","LanguageCode":"en_US",)"
                    R"("Destinations":{"V1":{"Description":"Cloud","DestinationType":1003}}})");
    ASSERT_FALSE(srv_->Start());
  }
  // The folders here must agree with CrashPlanFile() and AhsayFile(), since the child looks for
  // the settings files below them. SSL_CERT_FILE makes it accept the test server's certificate.
  std::map<std::string, std::string> Env() const {
    return {{"HOME", T + "/h"},
            {"APPDATA", T + "/a"},
            {"SYSTEMDRIVE", T + "/c"},
            {"QUARN_REGISTRY_FILE", T + "/registry.json"},
            {"QUARN_AHSAY6_KEY_START", "0x3C"},
            {"QUARN_AHSAY6_KEY_STEP", "11"},
            {"SSL_CERT_FILE", ca_}};
  }
  void PlaceCrashPlan(const std::string& xml) {
    std::filesystem::create_directories(T + "/h/AppData/Local/CrashPlan/conf");
    std::ofstream(CrashPlanFile(), std::ios::binary) << xml;
  }
  std::string CrashPlanFile() const { return T + "/h/AppData/Local/CrashPlan/conf/my.service.xml"; }
  // Takes the text by value because it is transformed in place. A second call replaces the earlier
  // file, which the scan test uses to swap a good file for a bad one.
  void PlaceAhsay(std::string xml) {
    std::filesystem::create_directories(T + "/a/.obm/config");
    // The decoding routine is run over plain XML to make the encoded file, so it has to be its own
    // inverse. The pair {0x3C, 11} must equal the key start and step in Env(), or the child reads
    // garbage.
    quarnc::tasks::importer::ahsay6::decryptProfileSysFormat(xml, {0x3C, 11});
    std::ofstream(AhsayFile(), std::ios::binary) << xml;
  }
  std::string AhsayFile() const { return T + "/a/.obm/config/Profile.sys"; }
  TorvikRun Scan() { return tests::support::RunTorvik({"cmd", "-Action=import-scan-options", "-ValidateConfig=false"}, Env()); }
  // Runs one import to its end, with the password passed on standard input. The id is the
  // PathIdentifier of the settings file, the same key that the scan prints.
  TorvikRun Apply(const std::string& id) {
    return tests::support::RunTorvik({"cmd", "-Action=import-apply", "-Username=user01", "-Server=" + srv_->URL(),
                                      "-TargetImport=" + id, "-PasswordOnStdin"},
                                     Env(), kPassword);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void. With no job it
  // returns an empty record, so the caller's checks fail instead of reading past an empty list.
  BackupServer::Job OnlyJob() {
    auto jobs = srv_->Jobs(kUser);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? BackupServer::Job{} : jobs.back();
  }
  // The status is compared as text. In these tests "5000" is a clean success, "7001" a success
  // with warnings and "7002" a failure.
  static std::string Status(const BackupServer::Job& j) { return tests::support::FieldIn(j.Completion, "SetStatus"); }
  // Keeps the order of the log, so tests can compare whole sequences of lines.
  static V Messages(const BackupServer::Job& j, libquarn::Severity s) {
    V out;
    for (const auto& e : j.Entries)
      if (e.Severity == s) out.push_back(e.Message);
    return out;
  }
  static std::string DisplayName() {
    struct passwd* pw = ::getpwuid(::geteuid());
    std::string g = pw->pw_gecos ? pw->pw_gecos : "";
    // Keeps the part before the first comma: "Test User,Room 1" gives "Test User". Without a
    // comma, find returns npos and the whole text stays; an empty result falls back to the login
    // name.
    g = g.substr(0, g.find(','));
    return g.empty() ? pw->pw_name : g;
  }

  // Declared before srv_, so it is destroyed after the server, whose certificate files were made
  // in this folder.
  tests::support::TempDir tmp_{"import"};
  std::string T;
  std::unique_ptr<BackupServer> srv_;
  std::string ca_;
};

TEST_F(TorvikImport, ScanListsEveryConfigurationFound) {
  auto none = Scan();
  EXPECT_EQ(none.code, 0) << none.err;
  // Finding nothing is a success with an empty object, not an error.
  EXPECT_EQ(none.out, "{}\n");

  PlaceCrashPlan(Source("quarnc/tasks/importer/crashplan/testdata/my.service.xml"));
  PlaceAhsay(R"(<ROOT><USER LOGIN_NAME="user01" ALIAS="User One"/></ROOT>)");
  auto r = Scan();
  ASSERT_EQ(r.code, 0) << r.err;
  using quarnc::tasks::importer::importcommon::PathIdentifier;
  // The map sorts by identifier, so the expected text does not depend on the order of the entries
  // written here. The first label shows alias and login name because they differ; when they are
  // equal, only one is shown.
  std::map<std::string, std::string> want = {
      {PathIdentifier(AhsayFile()), "\"User One [user01]\" (AhsayOBM 6.x or compatible)"},
      {PathIdentifier(CrashPlanFile()), "Local user \"" + DisplayName() + "\" (CrashPlan v4.x or compatible)"},
  };
  EXPECT_EQ(r.out, *lib::json::Marshal(want) + "\n");

  // A settings file that does not read fails the scan, with the reason.
  PlaceAhsay(R"(<ROOT><USER ENABLED_MSSQL="yes"/></ROOT>)");
  r = Scan();
  EXPECT_EQ(r.code, 1);
  // The other settings file is still in place and readable, yet nothing is printed: one bad file
  // withholds the whole list.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Unexpected value 'yes' for field 'ENABLED_MSSQL' (expected Y/N)"), std::string::npos) << r.err;
}

// The stored profile with its random IDs named as the golden file names them, its
// times and device as the golden's fixed ones.
std::string AsGolden(std::string json, const std::map<std::string, std::string>& names) {
  libquarn::UserProfileConfig p;
  EXPECT_FALSE(lib::json::Unmarshal(json, p));
  // Maps each random ID to its golden name. Keys in names are "D:" or "S:" with a description, or
  // "R:" with source and destination.
  std::map<std::string, std::string> rename;
  for (auto& [id, d] : *p.Destinations) {
    if (names.contains("D:" + d.Description)) rename[id] = names.at("D:" + d.Description);
    d.CreateTime = d.ModifyTime = 1700000000;
  }
  for (auto& [id, s] : *p.Sources) {
    if (names.contains("S:" + s.Description)) rename[id] = names.at("S:" + s.Description);
    s.CreateTime = s.ModifyTime = 1700000000;
    s.OwnerDevice = "dev1";
  }
  // Rules come last because their keys use the names found above. A rule from Docs to V1 gives
  // "R:id-0003>V1", as V1 has no new name and keeps its own. Each rule's source must be named by
  // the caller, since looking up an unnamed one would add an empty replacement for its ID.
  for (auto& [id, r] : *p.BackupRules) {
    r.CreateTime = r.ModifyTime = 1700000000;
    std::string key = "R:" + rename[r.Source] + ">" + (rename.contains(r.Destination) ? rename[r.Destination] : r.Destination);
    if (names.contains(key)) rename[id] = names.at(key);
  }
  std::string out = *lib::json::Marshal(p);
  // Replacing in the encoded text changes an ID both where it is a key and where a rule refers to
  // it.
  for (const auto& [from, to] : rename) out = std::regex_replace(out, std::regex(from), to);
  return out;
}

TEST_F(TorvikImport, ApplyStoresTheImportedProfile) {
  PlaceCrashPlan(Source("quarnc/tasks/importer/crashplan/testdata/my.service.xml"));
  const std::string id = quarnc::tasks::importer::importcommon::PathIdentifier(CrashPlanFile());
  const std::string before = srv_->Profile(kUser)->Hash;
  auto r = Apply(id);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto job = OnlyJob();
  EXPECT_EQ(job.Detail.Classification, libquarn::JobClassification::Import);
  // The bad system exclusion of the file is a warning of the import.
  EXPECT_EQ(Status(job), "7001");
  V info = Messages(job, libquarn::Severity::Info);
  // Guards the fixed indexes and the last-three range below. Entry 2 is deliberately left out of
  // the comparison.
  ASSERT_GE(info.size(), 5u) << testing::PrintToString(info);
  EXPECT_EQ(info.front(), "Importing settings from 'Local user \"" + DisplayName() + "\" (CrashPlan v4.x or compatible)'...");
  EXPECT_EQ(info[1], "Diagnostic information:");
  EXPECT_EQ(info[3], "Processing backupset 'Docs'...");
  EXPECT_EQ(V(info.end() - 3, info.end()),
            (V{"Applying changes...", "All import tasks completed.", "Operation completed (Warning)."}));
  V warnings = Messages(job, libquarn::Severity::Warning);
  // Both sets meet the same bad expression; the job's log keeps the line once.
  ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  EXPECT_TRUE(warnings[0].starts_with("Failed to import regex '(bad'")) << warnings[0];

  auto stored = srv_->Profile(kUser);
  EXPECT_NE(stored->Hash, before);
  // The account had a vault of the server's storage: both off-site destinations go there.
  auto golden = lib::json::Value::Parse(Source("quarnc/tasks/importer/crashplan/testdata/golden.json"));
  ASSERT_TRUE(golden);
  auto& dests = const_cast<lib::json::Value::Object&>(golden->Find("Destinations")->AsObject());
  // The golden file's own off-site destination gives way to V1. It has to go before the text
  // replacement below, which would otherwise turn its key into a second V1.
  std::erase_if(dests, [](const auto& m) { return m.first == "id-0001"; });
  dests.emplace_back("V1", *lib::json::Value::Parse(R"({"Description":"Cloud","DestinationType":1003})"));
  std::string want = golden->Encode();
  want = std::regex_replace(want, std::regex("id-0001"), "V1");
  auto actual = lib::json::Value::Parse(
      AsGolden(stored->JSON, {{"D:Local Copy to [/backups/cp]", "id-0002"}, {"S:Docs", "id-0003"}, {"S:Bare", "id-0006"},
                              {"R:id-0003>V1", "id-0004"}, {"R:id-0003>id-0002", "id-0005"}}));
  ASSERT_TRUE(actual);
  EXPECT_EQ(tests::support::GoldenMismatch(*lib::json::Value::Parse(want), *actual), "");
}

TEST_F(TorvikImport, AnImportWithoutWarningsSucceeds) {
  // Alias and login name are equal, so the job's first line shows a single "u". The one daily
  // schedule must become one rule that carries the schedule's name.
  PlaceAhsay(R"(<ROOT><USER LOGIN_NAME="u" ALIAS="u"/><BACKUP_SET NAME="State" TYPE="System State" WORKING_DIR="E:\">)"
             R"(<DAILY_SCHEDULE NAME="Nightly" HOUR="2"/></BACKUP_SET></ROOT>)");
  auto r = Apply(quarnc::tasks::importer::importcommon::PathIdentifier(AhsayFile()));
  ASSERT_EQ(r.code, 0) << r.err;
  auto job = OnlyJob();
  EXPECT_EQ(Status(job), "5000") << testing::PrintToString(Messages(job, libquarn::Severity::Warning));
  EXPECT_EQ(Messages(job, libquarn::Severity::Info),
            (V{"Importing settings from '\"u\" (AhsayOBM 6.x or compatible)'...", "Processing backupset 'State'...",
               "Applying changes...", "All import tasks completed.", "Operation completed successfully."}));
  libquarn::UserProfileConfig p;
  ASSERT_FALSE(lib::json::Unmarshal(srv_->Profile(kUser)->JSON, p));
  ASSERT_EQ(p.Sources->size(), 1u);
  EXPECT_EQ(p.Sources->begin()->second.Engine, "engine1/systemstate");
  ASSERT_EQ(p.BackupRules->size(), 1u);
  EXPECT_EQ(p.BackupRules->begin()->second.Destination, "V1");
  EXPECT_EQ(p.BackupRules->begin()->second.Description, "Nightly");
}

TEST_F(TorvikImport, FailuresEndTheJobAndLeaveTheProfile) {
  PlaceCrashPlan(Source("quarnc/tasks/importer/crashplan/testdata/my.service.xml"));
  const auto before = *srv_->Profile(kUser);

  auto r = Apply("0123456789abcdef0123456789abcdef01234567");
  // The program exits with 0 although the import fails; the failure is reported in the job's
  // status.
  ASSERT_EQ(r.code, 0) << r.err;
  auto job = OnlyJob();
  EXPECT_EQ(Status(job), "7002");
  // The step's reason, then its failure.
  EXPECT_EQ(Messages(job, libquarn::Severity::Warning),
            (V{"Unknown import source '0123456789abcdef0123456789abcdef01234567'"}));
  EXPECT_EQ(Messages(job, libquarn::Severity::Error).size(), 1u);
  EXPECT_EQ(srv_->Profile(kUser)->JSON, before.JSON);

  // The profile changed on the server between the step's read and its store.
  srv_->Script("api/v1/user/set-profile-hash", BackupServer::Envelope(409, "Profile was changed elsewhere"));
  r = Apply(quarnc::tasks::importer::importcommon::PathIdentifier(CrashPlanFile()));
  ASSERT_EQ(r.code, 0) << r.err;
  // The first failed import left its own job, so there are two now and OnlyJob() would not fit.
  auto jobs = srv_->Jobs(kUser);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Status(jobs.back()), "7002");
  V last = Messages(jobs.back(), libquarn::Severity::Info);
  // The success line must not be logged when the changes could not be stored.
  EXPECT_EQ(std::count(last.begin(), last.end(), "All import tasks completed."), 0);
  EXPECT_EQ(srv_->Profile(kUser)->Hash, before.Hash);
  EXPECT_EQ(srv_->Profile(kUser)->JSON, before.JSON);
}

}  // namespace

namespace {

// The placeholder vault of an import has no folder: the engine refuses it before it
// touches anything, and never falls back to its working folder.
TEST(ImportPlaceholderVault, BackupAndRestoreRefuseAnEmptyPath) {
  tests::support::TempDir t("placeholder");
  std::filesystem::create_directories(t / "src");
  // Gives the backup a real source, so its refusal is not owed to missing input.
  std::ofstream(t / "src/a.txt") << "a";
  const std::string installDir = tests::support::BuildDir() + "/torvik";
  // Collects the names directly inside the program's folder, without their contents. Comparing
  // them before and after shows whether a command created vault files there.
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(installDir)) names.insert(e.path().filename());
    return names;
  };
  const auto before = listing();
  std::map<std::string, std::string> env = {{"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":""})"},
                                            {"QUARN_ENGINE1_PASSWORD", "vault key"},
                                            {"QUARN_PIPE_DIR", t.Path()},
                                            {"QUARN_DEVICE_ID", "device-1"}};
  // Creating, writing and reading a vault are each tried, and each must fail with the same
  // message. The backup receives its source path in base64.
  for (const V& args : {V{"init"}, V{"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(t / "src")},
                        V{"restore", "-RestoreDestPath", t / "dst", "--", "latest"}}) {
    auto r = tests::support::RunEngine(args, env);
    EXPECT_NE(r.code, 0) << args[0];
    EXPECT_NE(r.err.find("No storage path specified"), std::string::npos) << args[0] << ": " << r.err;
  }
  EXPECT_EQ(listing(), before);
  // The restore must refuse before it creates its target folder.
  EXPECT_FALSE(std::filesystem::exists(t / "dst"));
}

}  // namespace
