// The server's data-channel questions pushed to the real dispatcher over its
// websocket: the import sources of this computer, the snapshots of a real local-folder
// vault and the file trees of one of them, read by the real engine.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "lib/json/value.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/tasks/importer/importcommon/importcommon.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using tests::support::DispatcherStream;

// Starts a torvik dispatcher against a test backup server, pushes data-channel requests to it and
// compares the JSON that comes back. The fixture first makes one backup, then registers an account
// whose profile points at that vault, and starts the server last. Each test launches its
// dispatcher through Start, which also picks the session that Ask counts and reads messages on, so
// Start has to come before Ask. The tests differ in the consent setting handed to the dispatcher.
constexpr const char* kUser = "user01";
constexpr const char* kPassword = "secret";

// The dispatcher as the delegate starts it, from the install folder, so that every
// child it starts is the real torvik; its output is drained and dropped.
class Dispatcher {
 public:
  Dispatcher(const std::string& url, std::map<std::string, std::string> env) {
    // A child that ends before it reads the password would otherwise kill the whole test process
    // with SIGPIPE; ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    auto p = tests::support::StartProgram(
        tests::support::BuildDir() + "/torvik/torvik",
        {"cmd", "-Action=dispatch", "-Username=user01", "-Server=" + url, "-PasswordOnStdin"}, std::move(env),
        tests::support::BuildDir() + "/torvik");
    pid_ = p.pid;
    // No line feed follows the password; closing the pipe marks its end.
    [[maybe_unused]] ssize_t w = ::write(p.in, kPassword, std::strlen(kPassword));
    ::close(p.in);
    // One thread for each pipe, so that the child can't block on a full one. A thread ends, and
    // closes its descriptor, when read gives 0 or an error.
    for (int fd : {p.out, p.err}) {
      drains_.emplace_back([fd] {
        char buf[4096];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        ::close(fd);
      });
    }
  }
  // Kills and reaps before joining: the drains end only when the write ends of the pipes are
  // closed, so a join placed first would wait for as long as the dispatcher runs.
  ~Dispatcher() {
    // kill with a pid of -1 would signal every process this account may signal, so the unset value
    // must not get through.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (auto& t : drains_) t.join();
  }

 private:
  int pid_ = -1;
  std::vector<std::thread> drains_;
};

class DataChannel : public tests::support::EngineVaultTest {
 protected:
  void SetUp() override {
    EngineVaultTest::SetUp();
    const std::string src = base + "/src";
    // The walk in the second test expects exactly these two names, "c.txt" and "sub", at this
    // level.
    std::filesystem::create_directories(src + "/sub");
    tests::support::WriteFile(src + "/c.txt", "hello");
    tests::support::WriteFile(src + "/sub/d.txt", "world");
    auto r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    ASSERT_EQ(r.code, 0) << r.err;
    snapshot_ = tests::support::SnapshotID(r.out);
    ASSERT_FALSE(snapshot_.empty()) << r.out;

    // The vault's own password, encrypted under the account's password: the dispatcher is given
    // only the latter, on its standard input.
    std::string sealed =
        libquarn::crypto::EncryptString(env["QUARN_ENGINE1_PASSWORD"], kPassword, libquarn::crypto::kFormatMethodA).value();
    stream_.SetScript({DispatcherStream::Step::HoldOpen()});
    stream_.MountOn(srv_);
    // The path and the sealed key go into the JSON unescaped, so neither may hold a quote or a
    // backslash.
    srv_.AddAccount(kUser, kPassword,
                    lib::fmt::Sprintf(R"({"Username":"user01","Destinations":{"V1":{"DestinationType":1002,)"
                                      R"("LocalcopyPath":"%s","EncryptionKeyEncryptionMethod":2000,)"
                                      R"("EncryptedEncryptionKey":"%s"}}})",
                                      vault, sealed));
    ASSERT_FALSE(srv_.Start());
    // One CrashPlan file for the import sources.
    std::filesystem::create_directories(base + "/h/AppData/Local/CrashPlan/conf");
    std::ofstream(base + "/h/AppData/Local/CrashPlan/conf/my.service.xml") << "<config/>";
  }
  // The caller owns the dispatcher, so it is killed at the end of the test body, before the server
  // and the stream of the fixture go.
  std::unique_ptr<Dispatcher> Start(const std::string& consent) {
    auto d = std::make_unique<Dispatcher>(
        srv_.URL(), std::map<std::string, std::string>{{"QUARN_REGISTRY_FILE", base + "/registry.json"},
                                                       {"QUARN_PIPE_DIR", env["QUARN_PIPE_DIR"]},
                                                       {"QUARN_DISPATCH_FILENAME_CONSENT", consent},
                                                       {"HOME", base + "/h"},
                                                       {"TZ", "UTC"}});
    const size_t index = stream_.Sessions().size();
    EXPECT_TRUE(stream_.WaitBegun(index + 1, tests::support::kWaitLimit));
    // One more message is awaited with consent than without. Waiting for them here keeps the
    // start-up messages out of what Ask looks at.
    EXPECT_TRUE(stream_.WaitReceived(index, consent == "allow" ? 5 : 4, tests::support::kWaitLimit));
    session_ = index;
    return d;
  }
  // Pushes the request and gives the answer that carries the token.
  // The messages are counted before the push: an answer that comes at once is then
  // among those looked at, not taken for one that came before the wait began.
  std::string Ask(const std::string& request, const std::string& token) {
    const size_t before = stream_.Sessions().at(session_).Received.size();
    EXPECT_TRUE(stream_.Push(request)) << request;
    // The blank after the token is part of the match: without it the prefix for "w1" would also
    // fit an answer to "w10".
    const std::string prefix = "DATA_CHANNEL " + token + " ";
    auto answer = stream_.WaitReceivedMatching(
        session_, before, [&](const std::string& m) { return m.starts_with(prefix); }, tests::support::kWaitLimit);
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and an empty answer returned.
    if (!answer) {
      ADD_FAILURE() << "no answer to " << request;
      return "";
    }
    return answer->substr(prefix.size());
  }

  BackupServer srv_;
  DispatcherStream stream_;
  std::string snapshot_;
  size_t session_ = 0;
};

// The text before the first comma of the account's gecos field, or the login name when that is
// empty: "Test User,Room 4" gives "Test User", and ",,," gives the login name.
std::string DisplayName() {
  struct passwd* pw = ::getpwuid(::geteuid());
  std::string g = pw->pw_gecos ? pw->pw_gecos : "";
  g = g.substr(0, g.find(','));
  return g.empty() ? pw->pw_name : g;
}

TEST_F(DataChannel, WithoutConsentFileTreesAreRefusedAndTheRestAnswered) {
  auto d = Start("deny");
  // The key is computed from the full path, so it must be spelled as the dispatcher finds it under
  // the HOME that Start sets.
  const std::string id =
      quarnc::tasks::importer::importcommon::PathIdentifier(base + "/h/AppData/Local/CrashPlan/conf/my.service.xml");
  std::map<std::string, std::string> sources = {{id, "Local user \"" + DisplayName() + "\" (CrashPlan v4.x or compatible)"}};
  // The token is everything after the word, blanks included.
  EXPECT_EQ(Ask("IMPORT_SOURCES tok 1", "tok 1"),
            R"({"ImportSources":)" + *lib::json::Marshal(sources) + R"(,"Status":200,"Message":"OK"})");
  EXPECT_EQ(Ask("JOB_FILES t3,V1," + snapshot_ + ",", "t3"),
            R"({"StoredObjects":null,"Status":400,"Message":"Device does not consent to sharing filenames"})");

  auto snaps = lib::json::Value::Parse(Ask("VAULT_SNAPSHOTS t2,V1", "t2"));
  ASSERT_TRUE(snaps);
  EXPECT_EQ(snaps->Find("Status")->Encode(), "200");
  const auto& list = snaps->Find("Snapshots")->AsArray();
  // Fatal, because the lines below index the first entry.
  ASSERT_EQ(list.size(), 1u) << snaps->Encode();
  EXPECT_EQ(list[0].Find("Snapshot")->Text(), snapshot_);
  EXPECT_EQ(list[0].Find("Source")->Text(), "item-1");
  // The exact time can't be known here; the lower bound catches one left at zero.
  EXPECT_GT(*list[0].Find("CreateTime")->AsInt64(), 1600000000);

  // An unknown vault is a 500 for this request, but a 400 for JOB_FILES in the next test.
  auto missing = lib::json::Value::Parse(Ask("VAULT_SNAPSHOTS t4,NOPE", "t4"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->Find("Snapshots")->IsNull());
  EXPECT_EQ(missing->Find("Status")->Encode(), "500");
  EXPECT_TRUE(missing->Find("Message")->Text().starts_with("Failed to list snapshots in Storage Vault: "))
      << missing->Encode();
}

TEST_F(DataChannel, WithConsentTheTreesOfASnapshotCanBeWalked) {
  auto d = Start("allow");
  EXPECT_EQ(Ask("JOB_FILES t1,NOPE," + snapshot_ + ",", "t1"),
            R"({"StoredObjects":null,"Status":400,"Message":"Invalid Storage Vault selected"})");
  // From the snapshot's root down the backed-up folder's path to its files.
  std::string tree;
  // Declared outside the loop so that the last listing is still there to compare after it.
  std::vector<std::string> names;
  // Twenty levels bound the walk. If the path were /tmp/t/src, the replies would list "tmp", "t",
  // "src" and then the files, ending at depth 3.
  for (int depth = 0; depth < 20; depth++) {
    const std::string token = "w" + std::to_string(depth);
    auto reply = lib::json::Value::Parse(Ask("JOB_FILES " + token + ",V1," + snapshot_ + "," + tree, token));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Find("Status")->Encode(), "200") << reply->Encode();
    EXPECT_EQ(reply->Find("Message")->Text(), "OK");
    const auto& entries = reply->Find("StoredObjects")->AsArray();
    ASSERT_FALSE(entries.empty());
    names.clear();
    for (const auto& e : entries) names.push_back(e.Find("name")->Text());
    if (std::find(names.begin(), names.end(), "c.txt") != names.end()) break;
    // Above the backed-up folder each level holds just the next folder of the path; a second entry
    // would leave the way down unclear.
    ASSERT_EQ(entries.size(), 1u) << reply->Encode();
    tree = entries[0].Find("subtree")->Text();
  }
  // Sorted, so the test doesn't depend on the order of the listing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c.txt", "sub"}));

  // The vault is valid here, so the failure is about the snapshot; the message only has to be
  // there, whatever its wording.
  auto bad = lib::json::Value::Parse(Ask("JOB_FILES t9,V1,nosuchsnapshot,", "t9"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->Find("Status")->Encode(), "500");
  EXPECT_TRUE(bad->Find("StoredObjects")->IsNull());
  EXPECT_FALSE(bad->Find("Message")->Text().empty());
}

}  // namespace
