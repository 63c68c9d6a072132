// Two computers share a local-folder vault; one of them has its wall clock hours or a
// day off (QUARN_TEST_CLOCK_OFFSET). A lock's age is read on the vault's clock (the
// mtimes of its folder), so a live backup's lock is never removed by the other's
// unlock, and a killed backup's lock dated ahead stops the other computer's cleanup
// only until it has gone its stale age without a refresh. After each case the other
// computer's cleanup runs, every snapshot restores and a deep verification is silent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/program_child.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;
using tests::support::ProgramChild;
using tests::support::RunEngine;
using tests::support::TorvikRun;

struct LockClocks : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/torvik-lockclocks-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    vault = base + "/vault";
    fs::create_directories(vault);
    const std::string json = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
    b = {{"QUARN_DEVICE_ID", "computer-b"}, {"QUARN_ENGINE1_PASSWORD", "vault key"},
         {"QUARN_ENGINE1_REPOSITORY", json}};
    a = b;
    a["QUARN_DEVICE_ID"] = "computer-a";
    ASSERT_EQ(RunEngine({"init"}, b).code, 0);
    // Enough to read that a backup is caught while it holds its lock.
    for (int i = 0; i < 48; i++) {
      tests::support::WriteFile(base + "/src/f" + std::to_string(i) + ".bin", tests::support::RandomBytes(1 << 20, i));
    }
    tests::support::WriteFile(base + "/src/marker", "m");
    std::string why;
    first = Backup(b, why);
    ASSERT_EQ(first.size(), 64u) << why;
  }
  void TearDown() override { fs::remove_all(base); }

  std::string Backup(const Env& env, std::string& why) {
    TorvikRun r = RunEngine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(base + "/src")}, env);
    why = r.out + r.err;
    return r.code == 0 ? tests::support::SnapshotID(r.out) : "";
  }
  ProgramChild StartBackup(const Env& env) {
    const std::string dir = tests::support::BuildDir() + "/torvik";
    return ProgramChild(dir + "/torvik",
                        {"engine", "backup", "-c", "item-2", "--", lib::encoding::base64::EncodeToString(base + "/src")},
                        env, "", dir);
  }
  std::set<std::string> Locks() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(vault + "/locks")) out.insert(e.path().filename());
    return out;
  }
  // Another computer's backup, stopped (SIGSTOP) while it holds its lock.
  void StopWhileLocked(ProgramChild& child) {
    ASSERT_FALSE(child.WaitLine([](const std::string& l) { return l.starts_with("Scanning "); }).empty())
        << child.Err();
    ::kill(child.Pid(), SIGSTOP);
    ASSERT_EQ(Locks().size(), 1u) << "the backup ended before it was stopped";
  }
  TorvikRun Cleanup() { return RunEngine({"cleanup"}, b, R"({"ReallyDelete":true,"ErrorIfLocked":true})"); }
  // The road's end on the computer whose clock is right: a cleanup, every snapshot
  // restored whole, a deep verification with nothing to say.
  void ExpectTheVaultWhole(const std::vector<std::string>& snapshots) {
    TorvikRun r = Cleanup();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    int n = 0;
    for (const std::string& id : snapshots) {
      EXPECT_EQ(tests::support::RestoreAndCompare(b, id, base + "/src", base + "/restored-" + std::to_string(n++),
                                                  "marker"),
                "")
          << id;
    }
    r = RunEngine({"deepverify"}, b);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "") << r.out;
  }

  std::string base, vault, first;
  Env a, b;
};

struct Offsets {
  const char* what;
  int64_t writer, reader;  // seconds off
};
const Offsets kCases[] = {
    {"writer 2 h behind", -7200, 0},
    {"writer a day ahead", 86400, 0},
    {"reader 2 h ahead", 0, 7200},
    {"reader a day behind", 0, -86400},
};

// A live backup's lock stays through the other computer's unlock and stops its
// cleanup, as a running task's; the backup then ends well and saves its snapshot.
TEST_F(LockClocks, ALiveLockIsNeverRemoved) {
  std::vector<std::string> snapshots{first};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Env writer = a, reader = b;
    writer["QUARN_TEST_CLOCK_OFFSET"] = std::to_string(c.writer);
    reader["QUARN_TEST_CLOCK_OFFSET"] = std::to_string(c.reader);
    ProgramChild backup = StartBackup(writer);
    StopWhileLocked(backup);
    const auto held = Locks();

    TorvikRun r = RunEngine({"unlock"}, reader);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(Locks(), held) << "the unlock removed a live lock";
    r = RunEngine({"cleanup"}, reader, R"({"ReallyDelete":true,"ErrorIfLocked":true})");
    EXPECT_NE(r.code, 0) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Cannot proceed - another task"), std::string::npos) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("Couldn't determine"), std::string::npos) << r.out << r.err;

    ::kill(backup.Pid(), SIGCONT);
    auto code = backup.WaitExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << backup.Err();
    std::string out;
    for (const auto& l : backup.Lines()) out += l + "\n";
    const std::string id = tests::support::SnapshotID(out);
    ASSERT_EQ(id.size(), 64u) << out << backup.Err();
    EXPECT_EQ(backup.Err().find("unlocked while this job"), std::string::npos) << backup.Err();
    snapshots.push_back(id);
    EXPECT_TRUE(Locks().empty());
  }
  ExpectTheVaultWhole(snapshots);
}

// A killed backup's lock, whatever its writer's clock said, stops the other computer
// until the vault has seen it go 30 minutes without a refresh; the unlock removes it
// then, and not before.
TEST_F(LockClocks, ADeadLockDatedAheadStopsOthersForItsStaleAgeOnly) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Env writer = a, reader = b;
    writer["QUARN_TEST_CLOCK_OFFSET"] = std::to_string(c.writer);
    reader["QUARN_TEST_CLOCK_OFFSET"] = std::to_string(c.reader);
    ProgramChild backup = StartBackup(writer);
    StopWhileLocked(backup);
    ::kill(backup.Pid(), SIGKILL);
    ASSERT_TRUE(backup.WaitExit());
    const auto left = Locks();
    ASSERT_EQ(left.size(), 1u);
    const std::string file = vault + "/locks/" + *left.begin();

    // The vault's clock: the lock's file as the vault saw it written that long ago.
    const auto writtenAgo = [&](std::chrono::seconds ago) {
      fs::last_write_time(file, fs::file_time_type::clock::now() - ago);
    };
    writtenAgo(std::chrono::minutes(29));
    TorvikRun r = RunEngine({"unlock"}, reader);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(Locks(), left) << "29 minutes without a refresh is within the stale age";
    r = RunEngine({"cleanup"}, reader, R"({"ReallyDelete":true,"ErrorIfLocked":true})");
    EXPECT_NE(r.code, 0) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("still actively running"), std::string::npos) << r.out << r.err;

    writtenAgo(std::chrono::minutes(31));
    r = RunEngine({"unlock"}, reader);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(Locks().empty()) << "31 minutes without a refresh: stale, and removed";
  }
  // What the killed backups left unused goes, and the first snapshot restores.
  fs::path data = vault + "/data";
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (e.is_regular_file()) fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  ExpectTheVaultWhole({first});
  std::string why;
  const std::string next = Backup(b, why);
  ASSERT_EQ(next.size(), 64u) << why;
  EXPECT_EQ(tests::support::RestoreAndCompare(b, next, base + "/src", base + "/restored-next", "marker"), "");
}

}  // namespace
