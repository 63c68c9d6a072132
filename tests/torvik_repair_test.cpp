// The repair verbs ("lockaudit", "unlock", "rebuild-index", "deepverify") against a
// local-folder vault: lock files planted with chosen holders and times, index files
// deleted, pack files damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine1/lock.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::TorvikRun;

std::string ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << data;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

// RFC 3339 in UTC, whole seconds.
std::string TimeText(int64_t unix) {
  time_t t = unix;
  tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The names of the files in one folder of the vault (data: in its sub-folders).
std::set<std::string> Files(const std::string& dir) {
  std::set<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.insert(e.path().filename());
  }
  return out;
}

struct RepairVault : tests::support::PipeDirTest {
  void SetUp() override {
    PipeDirTest::SetUp();
    char tmpl[] = "/tmp/torvik-repair-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    vault = base + "/vault";
    fs::create_directories(vault);
    env = {{"QUARN_DEVICE_ID", "device-1"},
           {"QUARN_ENGINE1_PASSWORD", "vault key"},
           {"QUARN_PIPE_DIR", dir_},
           {"TZ", "UTC"},
           {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})"}};
    TorvikRun r = Engine({"init"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  void TearDown() override {
    for (pid_t p : children) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    fs::remove_all(base);
    PipeDirTest::TearDown();
  }

  TorvikRun Engine(std::vector<std::string> args, const std::string& input = "") {
    return tests::support::RunEngine(std::move(args), env, input);
  }

  engine1_cmd::config::GlobalOptions Options() {
    engine1_cmd::config::EngineEnvironment e;
    e.Repository = env["QUARN_ENGINE1_REPOSITORY"];
    e.Password = env["QUARN_ENGINE1_PASSWORD"];
    return engine1_cmd::config::FromEnvironment(e);
  }

  // Seals the lock record's JSON under the vault's master key as a lock file; its ID.
  std::string PlantLock(const std::string& json) {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    EXPECT_TRUE(repo) << repo.error().Text();
    if (!repo) return "";
    auto view = engine1_cmd::config::LockView(**repo);
    auto id = (*view)->SaveJSONUnpacked(ctx, engine1::LockFile, json);
    EXPECT_TRUE(id) << id.error().Text();
    (*repo)->Close().Ignore();
    return id ? id->String() : "";
  }

  // A process that answers the lock's socket as a live holder does; its PID.
  pid_t StartHolder(const std::string& id) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::string bin = tests::support::BuildDir() + "/tests/helpers/lock_socket_holder";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::execl(bin.c_str(), bin.c_str(), id.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    children.push_back(pid);
    char buf[6] = {};
    EXPECT_EQ(::read(fds[0], buf, 6), 6);
    EXPECT_EQ(std::string(buf, 6), "ready\n");
    ::close(fds[0]);
    return pid;
  }

  // A PID that ran a moment ago and runs no more.
  static pid_t GonePID() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  // The three holders of the lock tests: fresh (a running holder of this device),
  // expired (a gone process of this device), stale (another device, 40 minutes old).
  void PlantThree() {
    const int64_t now = Now();
    // The fresh record names PID 1, a running process of another program: only the
    // holder's answer on the lock's socket keeps it from being judged expired.
    freshJSON = R"({"time":")" + TimeText(now) +
                R"(","exclusive":false,"hostname":"host-a","username":"alice","pid":1,"uid":1000,"device":"device-1","job":"job-7","src":"item-1","dest":"vault-1"})";
    fresh = PlantLock(freshJSON);
    StartHolder(fresh);
    expiredJSON = R"({"time":")" + TimeText(now) + R"(","exclusive":true,"hostname":"host-a","username":"alice","pid":)" +
                  std::to_string(GonePID()) + R"(,"device":"device-1"})";
    expired = PlantLock(expiredJSON);
    staleJSON = R"({"time":")" + TimeText(now - 40 * 60) +
                R"(","exclusive":false,"hostname":"host-b","username":"bob","pid":4242,"gid":50,"device":"device-2"})";
    stale = PlantLock(staleJSON);
    ASSERT_EQ(Files(vault + "/locks"), (std::set<std::string>{fresh, expired, stale}));
  }

  std::string base, vault;
  std::map<std::string, std::string> env;
  std::vector<pid_t> children;
  std::string fresh, expired, stale, freshJSON, expiredJSON, staleJSON;
};

TEST_F(RepairVault, LockAuditRemovesOnlyExpiredAndPrintsTheRecord) {
  TorvikRun r = Engine({"lockaudit"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, R"({"CompletedOK":true,"RemovedExpired":{},"StillPresent":{}})" "\n");

  ASSERT_NO_FATAL_FAILURE(PlantThree());
  r = Engine({"lockaudit", "ignored"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string present = fresh < stale ? "\"" + fresh + "\":" + freshJSON + ",\"" + stale + "\":" + staleJSON
                                      : "\"" + stale + "\":" + staleJSON + ",\"" + fresh + "\":" + freshJSON;
  EXPECT_EQ(r.out, R"({"CompletedOK":true,"RemovedExpired":{")" + expired + "\":" + expiredJSON +
                       R"(},"StillPresent":{)" + present + "}}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Files(vault + "/locks"), (std::set<std::string>{fresh, stale}));
}

TEST_F(RepairVault, UnlockChoosesWhatGoesByItsFlags) {
  ASSERT_NO_FATAL_FAILURE(PlantThree());
  TorvikRun r = Engine({"unlock", "--remove-only-expired", "--remove-all"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Storage Vault unlocked.\n\n");
  EXPECT_EQ(Files(vault + "/locks"), (std::set<std::string>{fresh, stale}));

  r = Engine({"unlock"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Storage Vault unlocked.\n\n");
  EXPECT_EQ(Files(vault + "/locks"), (std::set<std::string>{fresh}));

  r = Engine({"unlock", "-remove-all"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Files(vault + "/locks"), (std::set<std::string>{}));

  r = Engine({"unlock", "--no-such-flag"});
  EXPECT_EQ(r.code, 1);
}

TEST_F(RepairVault, DamagedLockFilesFailTheAuditAndOnlyUnlockRemovesThem) {
  // An empty file and one that does not open under the master key; a folder in a lock
  // file's place cannot be read at all and proves nothing.
  const std::string empty(64, 'a'), forged(64, 'b'), unreadable(64, 'c');
  WriteFile(vault + "/locks/" + empty, "");
  WriteFile(vault + "/locks/" + forged, RandomBytes(200, 3));
  TorvikRun r = Engine({"lockaudit"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.find("Loading lock <aaaaaaaa>: ") != std::string::npos ||
              r.err.find("Loading lock <bbbbbbbb>: ") != std::string::npos)
      << r.err;

  r = Engine({"unlock", "--remove-only-expired"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Files(vault + "/locks"), (std::set<std::string>{empty, forged}));

  fs::create_directories(vault + "/locks/" + unreadable);
  r = Engine({"unlock"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Removed damaged lock file " + empty + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Removed damaged lock file " + forged + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(unreadable), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Storage Vault unlocked.\n\n")) << r.out;
  EXPECT_TRUE(Files(vault + "/locks").empty());
  EXPECT_TRUE(fs::is_directory(vault + "/locks/" + unreadable));
}

}  // namespace
