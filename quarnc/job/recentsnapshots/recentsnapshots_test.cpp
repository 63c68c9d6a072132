#include "quarnc/job/recentsnapshots/recentsnapshots.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace quarnc::job::recentsnapshots {
namespace {

namespace fs = std::filesystem;

std::string Id(char c) { return std::string(64, c); }

config::Session Account(const std::string& user = "u1") {
  config::Session s;
  s.ServerURL = "http://server";
  s.Username = user;
  return s;
}

Entry At(const std::string& vault, const std::string& snapshot, int64_t when, const std::string& user = "u1") {
  return Entry{"http://server", user, vault, snapshot, when};
}

class RecentSnapshots : public ::testing::Test {
 protected:
  tests::support::TempDir dir_{"recent-snapshots"};
  std::string path_ = dir_ / "snapshots.json";
  static constexpr int64_t kNow = 1'800'000'000;
};

// What a clean-up at a time is told: the account's snapshots of that vault written
// within the hour before, oldest first, each once.
TEST_F(RecentSnapshots, NamesTheVaultsSnapshotsOfTheLastHour) {
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('a'), kNow - 3000), kNow - 3000));
  ASSERT_FALSE(RecordIn(path_, At("V2", Id('b'), kNow - 2000), kNow - 2000));
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('c'), kNow - 1000, "u2"), kNow - 1000));
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('d'), kNow - 10), kNow - 10));
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('d'), kNow - 5), kNow - 5));
  struct Case {
    int64_t at;
    std::string vault, user;
    std::vector<std::string> named;
  } cases[] = {
      {kNow, "V1", "u1", {Id('a'), Id('d')}},
      {kNow, "V2", "u1", {Id('b')}},
      {kNow, "V1", "u2", {Id('c')}},
      {kNow, "V3", "u1", {}},
      // An hour after it was written a snapshot is listed: it is no longer named.
      {kNow - 3000 + kWindowSeconds, "V1", "u1", {Id('d')}},
      {kNow + kWindowSeconds, "V1", "u1", {}},
      // A clock set back far: what lies over an hour ahead is no record of this hour.
      {kNow - 3000 - kWindowSeconds, "V1", "u1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vault + " " + c.user + " at " + std::to_string(c.at - kNow));
    EXPECT_EQ(RecentIn(path_, Account(c.user), c.vault, c.at), c.named);
  }
  // Each record drops what the hour left behind.
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('e'), kNow + 3000), kNow + 3000));
  std::ifstream in(path_);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find(Id('a')), std::string::npos) << text;
  EXPECT_NE(text.find(Id('d')), std::string::npos) << text;
}

// A damaged file names nothing (and is replaced by the next record); an entry that is
// no full snapshot ID is never named, as the engine would refuse the whole request.
TEST_F(RecentSnapshots, DamagedOrForeignTextNamesNothing) {
  for (const std::string text : {std::string("{not json"), std::string("[{\"Server\":\"http://server\",\"Username\":"
                                                                       "\"u1\",\"Vault\":\"V1\",\"Snapshot\":\"../x\","
                                                                       "\"Written\":1800000000}]")}) {
    SCOPED_TRACE(text);
    std::ofstream(path_) << text;
    EXPECT_TRUE(RecentIn(path_, Account(), "V1", kNow).empty());
  }
  ASSERT_FALSE(RecordIn(path_, At("V1", Id('f'), kNow), kNow));
  EXPECT_EQ(RecentIn(path_, Account(), "V1", kNow), std::vector<std::string>{Id('f')});
}

// Jobs of the account record from processes of their own at once: none is lost.
TEST_F(RecentSnapshots, RecordsOfProcessesAtOnceAreAllKept) {
  constexpr int kProcesses = 8;
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; i++) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int j = 0; j < 10; j++) {
        if (RecordIn(path_, At("V1", Id("abcdef01"[i]).substr(0, 62) + std::to_string(10 + j), kNow),
                     kNow)) {
          ::_exit(1);
        }
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto named = RecentIn(path_, Account(), "V1", kNow);
  EXPECT_EQ(std::set<std::string>(named.begin(), named.end()).size(), static_cast<size_t>(kProcesses * 10));
  // Nothing is left of the writes but the record and its lock.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_.Path())) files.insert(e.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"snapshots.json", "snapshots.json.lock"}));
}

// The record under a power loss and an I/O error at each call of its write in turn:
// the next run reads the snapshots recorded before, or those and the new one (never a
// record cut short that names none), and the new one once it was reported recorded.
TEST_F(RecentSnapshots, EveryFaultOfARecordLeavesTheOldRecordOrTheNewOne) {
  const std::vector<std::string> old = {Id('a')}, both = {Id('a'), Id('b')};
  auto reset = [&] {
    fs::remove(path_);
    ASSERT_FALSE(RecordIn(path_, At("v1", Id('a'), kNow - 10), kNow - 10));
    ::sync();
  };
  reset();
  auto reached = tests::support::SweepFaults(
      dir_ / "faults", dir_.Path(), "cut", [&] { return !RecordIn(path_, At("v1", Id('b'), kNow), kNow); },
      [&](const tests::support::SweepRun& r) {
        const auto got = RecentIn(path_, Account(), "v1", kNow);
        if (r.end == tests::support::SweepEnd::Reported) {
          EXPECT_EQ(got, both) << r.rule;
        } else {
          EXPECT_TRUE(got == old || got == both) << r.rule << ": " << got.size() << " recorded";
        }
      },
      reset);
  for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
}

}  // namespace
}  // namespace quarnc::job::recentsnapshots
