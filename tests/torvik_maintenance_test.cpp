// The vault maintenance jobs of "torvik cmd" ("run-unlock", "run-reindex",
// "run-deepverify") as the dispatcher starts them: a child against the test backup
// server, the real engine as stream-mode grandchild on a local-folder vault, the event
// log read from its JSON-lines file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::BackupServer;
using tests::support::TorvikRun;

// Runs torvik's maintenance actions as child processes and judges each by what it leaves behind:
// exit code and output, the job record on the test server, and the lines of an event file. SetUp
// stores an account whose profile holds the vault's path and its key, sealed with the account
// password that Cmd later sends on stdin. Tests that need data call Backup first, which goes
// through the engine and creates no job. Damage to the vault comes next, then Cmd, and only then
// the helpers that read the results.
constexpr const char* kUser = "tester01";
constexpr const char* kPassword = "pw123456";

struct Event {
  int64_t ID = 0;
  std::string Type, Source, Text;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("ID", &Event::ID), Member("Type", &Event::Type), Member("Source", &Event::Source),
                   Member("Text", &Event::Text));
  }
};

class TorvikMaintenance : public tests::support::EngineVaultTest {
 protected:
  void SetUp() override {
    EngineVaultTest::SetUp();
    std::string sealed =
        libquarn::crypto::EncryptString(env["QUARN_ENGINE1_PASSWORD"], kPassword, libquarn::crypto::kFormatMethodA)
            .value();
    srv_.AddAccount(kUser, kPassword,
                    lib::fmt::Sprintf(R"({"Username":"%s","Destinations":{"V1":{"Description":"One",)"
                                      R"("DestinationType":1002,"LocalcopyPath":"%s",)"
                                      R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":"%s"}}})",
                                      kUser, vault, sealed));
    ASSERT_FALSE(srv_.Start());
    events_ = base + "/events.jsonl";
  }
  // The parameter hides the fixture's vault folder: here it is a destination's ID in the profile.
  // With the engine's password and repository taken out of its environment, the child has to get
  // both from the profile.
  TorvikRun Cmd(const std::string& action, const std::string& vault = "V1") {
    std::map<std::string, std::string> e = env;
    e.erase("QUARN_ENGINE1_PASSWORD");
    e.erase("QUARN_ENGINE1_REPOSITORY");
    e["QUARN_EVENTLOG_FILE"] = events_;
    e["QUARN_REGISTRY_FILE"] = base + "/registry.json";
    return tests::support::RunTorvik({"cmd", "-Action=" + action, "-Destination=" + vault, "-Username=" + std::string(kUser),
                                      "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                                     e, std::string(kPassword) + "\n");
  }
  // Cuts the file at its newlines: one record of 40 bytes and its newline give nl 40 and pos 41,
  // the file's size, which ends the loop. A record that does not parse fails the test but is still
  // added.
  std::vector<Event> Events() {
    std::vector<Event> out;
    std::string all = tests::support::ReadWhole(events_);
    size_t pos = 0;
    while (pos < all.size()) {
      size_t nl = all.find('\n', pos);
      Event ev;
      EXPECT_FALSE(lib::json::Unmarshal(all.substr(pos, nl - pos), ev));
      out.push_back(ev);
      pos = nl + 1;
    }
    return out;
  }
  // An ASSERT cannot stand in a function that returns a value, so a wrong count is only recorded.
  // With no job the caller gets an empty one, and its comparisons fail without indexing an empty
  // list.
  BackupServer::Job OnlyJob() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? BackupServer::Job{} : jobs[0];
  }
  // A missing name gives an empty string, so a job without a SetStatus fails the comparison just
  // as a wrong status does.
  static std::string Field(const tests::support::FormFields& f, const std::string& name) {
    for (const auto& [k, v] : f)
      if (k == name) return v;
    return "";
  }
  static std::vector<std::string> Messages(const BackupServer::Job& j) {
    std::vector<std::string> out;
    for (const auto& e : j.Entries) out.push_back(e.Message);
    return out;
  }
  libquarn::UserProfileConfig Stored() {
    libquarn::UserProfileConfig p;
    EXPECT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
    return p;
  }
  // The ASSERT at the end leaves only this helper, not the calling test. The random bytes make one
  // pack larger than the others, which is how the damage test finds it.
  void Backup() {
    std::string src = base + "/src";
    fs::create_directories(src);
    tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(300000, 3));
    tests::support::WriteFile(src + "/c.txt", "hello");
    TorvikRun r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }

  BackupServer srv_;
  std::string events_;
};

TEST_F(TorvikMaintenance, UnlockRunsAsACompletedJob) {
  TorvikRun r = Cmd("run-unlock");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Unlock);
  EXPECT_EQ(j.Detail.DestinationGUID, "V1");
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000");
  tests::support::ExpectInOrder(r.out, {"CONTROL JOBREF " + j.Detail.GUID + "\n", "Storage Vault unlocked.\n",
                                        "Operation completed successfully.\n"});
  auto msgs = Messages(j);
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), "Operation completed successfully.");
  // 50 when it starts, a 52 for every uploaded line, 51 at the end.
  auto ev = Events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev.front().ID, 50);
  EXPECT_EQ(ev.front().Text, j.Detail.GUID + ": Started");
  EXPECT_EQ(ev.back().ID, 51);
  EXPECT_EQ(ev.back().Text, j.Detail.GUID + ": Finished");
  EXPECT_EQ(ev.back().Type, "information");
  // Event i belongs to message i - 1, because the start event has no message: with two messages
  // there are four events, and ev[1] and ev[2] pair with msgs[0] and msgs[1].
  for (size_t i = 1; i + 1 < ev.size(); i++) {
    EXPECT_EQ(ev[i].ID, 52);
    EXPECT_EQ(ev[i].Text, j.Detail.GUID + ": " + msgs[i - 1]);
  }
  EXPECT_EQ(ev.size(), msgs.size() + 2);
}

TEST_F(TorvikMaintenance, DeepVerifyOfACleanVaultRecordsThePass) {
  Backup();
  TorvikRun r = Cmd("run-deepverify");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Verify);
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out;
  tests::support::ExpectInOrder(r.out, {"CONTROL RANGE 0 100\n", "CONTROL JOBREF " + j.Detail.GUID + "\n"});
  // auto makes a copy, since the profile that Stored returns is gone when the statement ends.
  auto stats = Stored().Destinations->at("V1").Statistics;
  EXPECT_EQ(stats.LastSuccessfulDeepVerify_GUID, j.Detail.GUID);
  EXPECT_GT(stats.LastSuccessfulDeepVerify_StartTime, 1700000000);
  EXPECT_GE(stats.LastSuccessfulDeepVerify_EndTime, stats.LastSuccessfulDeepVerify_StartTime);
  // Nothing else of the vault changed.
  EXPECT_EQ(Stored().Destinations->at("V1").LocalcopyPath, vault);
}

// The header's end and its length (the pack can no longer be listed), or one bit
// inside a data blob (the header reads, the blob does not).
struct PackDamage {
  const char* name;
  bool tail;
};

class DeepVerifyOfADamagedPack : public TorvikMaintenance, public ::testing::WithParamInterface<PackDamage> {};

TEST_P(DeepVerifyOfADamagedPack, FailsAndRecordsNothing) {
  Backup();
  std::string biggest;
  uintmax_t size = 0;
  for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
    if (e.is_regular_file() && e.file_size() > size) {
      size = e.file_size();
      biggest = e.path();
    }
  }
  std::string b = tests::support::ReadWhole(biggest);
  if (GetParam().tail) {
    // XOR with a non-zero value changes each of the eight bytes whatever it held, and the file
    // keeps its length.
    for (size_t i = b.size() - 8; i < b.size(); i++) b[i] = static_cast<char>(b[i] ^ 0x5a);
  } else {
    // The middle lies in the random file's data, well before the header at the end: in a pack of
    // 300200 bytes it is byte 150100.
    b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x01);
  }
  tests::support::WriteFile(biggest, b);

  // Taken after the backup and the damage, so the comparison at the end covers only what the job
  // did to the profile.
  std::string before = srv_.Profile(kUser)->JSON;
  TorvikRun r = Cmd("run-deepverify");
  // The exit code is 0 although the vault is bad: the job ran to its end, and the verdict is in
  // its status and log.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002") << r.out;
  EXPECT_NE(r.out.find("Storage Vault failed verification. Please contact your support agent for more information.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Operation completed (Error).\n"), std::string::npos);
  EXPECT_EQ(srv_.Profile(kUser)->JSON, before);
}

// The lambda's result becomes part of the test's name, so each name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DeepVerifyOfADamagedPack,
                         ::testing::Values(PackDamage{"header", true}, PackDamage{"blob", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The job exists with its classification although the profile has no such ID, so the failure has a
// job to be recorded in and the process still exits with 0.
TEST_F(TorvikMaintenance, UnknownVaultFailsTheJobNotTheProcess) {
  TorvikRun r = Cmd("run-reindex", "NOPE");
  EXPECT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Reindex);
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002");
  auto msgs = Messages(j);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], "Invalid Storage Vault selected");
  EXPECT_EQ(j.Entries[0].Severity, libquarn::Severity::Error);
  EXPECT_EQ(msgs[1], "Operation completed (Error).");
  auto ev = Events();
  // Two messages plus the start and the end. The end event is an error here, where a successful
  // unlock's is information.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1].Type, "error");
  EXPECT_EQ(ev[3].ID, 51);
  EXPECT_EQ(ev[3].Type, "error");
}

// Without a job there is nowhere on the server to record a failure, so the process itself must
// report it. The refusal comes before the JOBREF line and the start event, which is why the event
// file does not exist.
TEST_F(TorvikMaintenance, RefusedJobCreationEndsWithExitCodeOne) {
  srv_.Script("api/v1/job/create", BackupServer::Envelope(403, "Quota exceeded"));
  TorvikRun r = Cmd("run-unlock");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("ERROR: Couldn't get job token from backup server ("), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("CONTROL JOBREF"), std::string::npos);
  EXPECT_TRUE(srv_.Jobs(kUser).empty());
  EXPECT_FALSE(fs::exists(events_));
}

// With ValidateConfig off these actions get no server, login or password. The three runs share one
// registry file, so their order matters: the last one fails because the one before it removed the
// entry.
TEST_F(TorvikMaintenance, EventSourceRegistration) {
  std::map<std::string, std::string> e = {{"QUARN_EVENTLOG_FILE", events_},
                                          {"QUARN_REGISTRY_FILE", base + "/registry.json"}};
  TorvikRun r = tests::support::RunTorvik({"cmd", "-Action=windowseventlog-install", "-ValidateConfig=false"}, e);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string reg = tests::support::ReadWhole(base + "/registry.json");
  EXPECT_NE(reg.find("torvik.exe"), std::string::npos) << reg;
  EXPECT_NE(reg.find("TypesSupported"), std::string::npos);
  r = tests::support::RunTorvik({"cmd", "-Action=windowseventlog-uninstall", "-ValidateConfig=false"}, e);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tests::support::ReadWhole(base + "/registry.json").find("TypesSupported"), std::string::npos);
  // Removing it again fails: there is nothing to remove.
  r = tests::support::RunTorvik({"cmd", "-Action=windowseventlog-uninstall", "-ValidateConfig=false"}, e);
  EXPECT_EQ(r.code, 1);
  auto ev = Events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].ID, 53);
  EXPECT_EQ(ev[0].Text, "Registered event source");
  EXPECT_EQ(ev[1].ID, 54);
  EXPECT_EQ(ev[1].Text, "Unregistering event source");
  EXPECT_EQ(ev[0].Source, "torvik.exe");
}

}  // namespace
