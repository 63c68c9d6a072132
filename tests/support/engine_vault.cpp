/*
 * Gives each test a fresh storage folder made by a real "init" run, and two ways to work on it.
 * Engine starts child processes with env, while PlantLock, SnapshotText and PlantSnapshot open the
 * repository inside the test through Options, which reads its location and password from that same
 * map. SetUp fills env and therefore has to run before either way is used.
 */
#include "tests/support/engine_vault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine1/lock.h"
#include "engine1/repoaccess.h"
#include "engine1/snapshot.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"

namespace tests::support {

namespace fs = std::filesystem;

void EngineVaultTest::SetUp() {
  PipeDirTest::SetUp();
  char tmpl[] = "/tmp/torvik-vault-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  base = tmpl;
  if (location.empty()) {
    vault = base + "/vault";
    fs::create_directories(vault);
    // The path goes into the JSON unescaped, which works because the mkdtemp template yields no
    // quote or backslash.
    location = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
  }
  // Replaces the whole map, so a fixture that wants further variables has to add them after this
  // SetUp.
  env = {{"QUARN_DEVICE_ID", "device-1"},
         {"QUARN_ENGINE1_PASSWORD", "vault key"},
         {"QUARN_PIPE_DIR", dir_},
         {"TZ", "UTC"},
         {"QUARN_ENGINE1_REPOSITORY", location}};
  TorvikRun r = Engine({"init"});
  // A fatal failure in SetUp makes gtest skip the test body, yet TearDown still runs.
  ASSERT_EQ(r.code, 0) << r.err;
}

void EngineVaultTest::TearDown() {
  for (int p : holders_) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }
  // With the error code, a folder that cannot be removed does not throw out of TearDown.
  std::error_code ec;
  fs::remove_all(base, ec);
  PipeDirTest::TearDown();
}

TorvikRun EngineVaultTest::Engine(std::vector<std::string> args, const std::string& input, OutputSeen* seen) {
  return RunEngine(std::move(args), env, input, seen);
}

engine1_cmd::config::GlobalOptions EngineVaultTest::Options() {
  engine1_cmd::config::EngineEnvironment e;
  e.Repository = env["QUARN_ENGINE1_REPOSITORY"];
  e.Password = env["QUARN_ENGINE1_PASSWORD"];
  return engine1_cmd::config::FromEnvironment(e);
}

std::set<std::string> EngineVaultTest::Stored(const std::string& folder) const { return FileNames(vault + "/" + folder); }

void EngineVaultTest::AgePacks() {
  // The iterator below would throw on a missing folder, as in a vault without packs.
  if (!fs::exists(vault + "/data")) return;
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
    if (e.is_regular_file()) fs::last_write_time(e.path(), then);
  }
}

void EngineVaultTest::AgeFiles() {
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& e : fs::recursive_directory_iterator(vault)) {
    // The path is taken relative to the vault, so "locks/x" is left alone while "data/ab/x" is
    // aged.
    if (e.is_regular_file() && !fs::relative(e.path(), vault).string().starts_with("locks/")) {
      fs::last_write_time(e.path(), then);
    }
  }
}

void EngineVaultTest::ExpectASilentDeepVerify() {
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("(skipping)"), std::string::npos) << r.out;
}

std::string EngineVaultTest::PlantLock(const std::string& json) {
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
  EXPECT_TRUE(repo) << repo.error().Text();
  // EXPECT_TRUE only records the failure, so the function itself has to return before repo is
  // dereferenced.
  if (!repo) return "";
  auto view = engine1_cmd::config::LockView(**repo);
  auto id = (*view)->SaveJSONUnpacked(ctx, engine1::LockFile, json);
  EXPECT_TRUE(id) << id.error().Text();
  (*repo)->Close().Ignore();
  return id ? id->String() : "";
}

std::string EngineVaultTest::SnapshotText(const std::string& id) {
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
  EXPECT_TRUE(repo) << repo.error().Text();
  if (!repo) return "";
  auto parsed = engine1::ParseID(id);
  EXPECT_TRUE(parsed) << id;
  // Stays empty on a bad ID or a failed load; both also record a test failure, and the repository
  // is still closed.
  std::string text;
  if (parsed) {
    engine1::RepositoryAccess access(**repo);
    auto plain = access.LoadAndDecrypt(ctx, engine1::SnapshotFile, *parsed);
    EXPECT_TRUE(plain) << plain.error().Text();
    if (plain) text.assign(plain->begin(), plain->end());
  }
  (*repo)->Close().Ignore();
  return text;
}

std::string EngineVaultTest::PlantSnapshot(const std::string& text) {
  lib::context::Context ctx;
  auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
  EXPECT_TRUE(repo) << repo.error().Text();
  if (!repo) return "";
  engine1::RepositoryAccess access(**repo);
  auto id = access.SaveUnpacked(ctx, engine1::SnapshotFile,
                                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_TRUE(id) << id.error().Text();
  (*repo)->Close().Ignore();
  return id ? id->String() : "";
}

// Forks and runs the helper with its standard output on a pipe, then blocks until it has written
// "ready\n".
int EngineVaultTest::StartLockHolder(const std::string& id) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::string bin = BuildDir() + "/tests/helpers/lock_socket_holder";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::execl(bin.c_str(), bin.c_str(), id.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  // Noted before the handshake, so that TearDown kills the process even when the checks below
  // fail.
  holders_.push_back(pid);
  char buf[6] = {};
  // The parent's write end is closed by now, so a helper that dies early gives end of file here,
  // not a hang.
  EXPECT_EQ(::read(fds[0], buf, 6), 6);
  EXPECT_EQ(std::string(buf, 6), "ready\n");
  ::close(fds[0]);
  return pid;
}

std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Only the last path part is kept: "a/x" and "b/x" give the single entry "x".
    if (e.is_regular_file()) out.insert(e.path().filename());
  }
  return out;
}

}  // namespace tests::support
