// "torvik engine cleanup", "dedupsize" and "remove" against local-folder vaults filled
// by "torvik engine backup", as the retention pass and the remove action start them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/lock.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"
#include "lib/clock/clock.h"
#include "lib/encoding/base64/base64.h"
#include "lib/json/record.h"
#include "libquarn/contentmeasurement.h"
#include "tests/support/engine_output.h"
#include "tests/support/grace_road.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::ExpectInOrder;
using tests::support::RandomBytes;
using tests::support::RunEngine;
using tests::support::SnapshotID;
using tests::support::WriteFile;
using tests::support::TorvikRun;





struct CleanupVault : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/torvik-cleanup-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    vault = base + "/vault";
    fs::create_directories(vault);
    json = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
    env = {{"QUARN_DEVICE_ID", "device-1"}, {"QUARN_ENGINE1_PASSWORD", "vault key"}, {"QUARN_ENGINE1_REPOSITORY", json}};
    TorvikRun r = RunEngine({"init"}, env);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(base); }

  // A backup of the folder as the Protected Item; its snapshot ID.
  std::string Backup(const std::string& item, const std::string& src) {
    TorvikRun r = RunEngine({"backup", "-c", item, "--", lib::encoding::base64::EncodeToString(src)}, env);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return SnapshotID(r.out);
  }
  TorvikRun Cleanup(const std::string& request) { return RunEngine({"cleanup"}, env, request); }
  // Every pack looks written two hours ago, past the age below which a cleanup keeps a
  // pack that nothing names.
  void AgePacks() {
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (e.is_regular_file()) fs::last_write_time(e.path(), then);
    }
  }

  std::map<std::string, uintmax_t> Files(const std::string& dir) const {
    std::map<std::string, uintmax_t> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/" + dir, ec)) {
      if (e.is_regular_file()) out[e.path().filename()] = e.file_size();
    }
    return out;
  }
  std::set<std::string> Names(const std::string& dir) const {
    std::set<std::string> out;
    for (const auto& [n, s] : Files(dir)) out.insert(n);
    return out;
  }

  // Restores the snapshot and compares it with the folder (named as the backup saw it).
  void ExpectRestoresAs(const std::string& snap, const std::string& expected, const std::string& name) {
    const std::string dest = base + "/restore-" + snap.substr(0, 8);
    fs::remove_all(dest);
    TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dest, "--", snap}, env);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::string cmd = "diff -r '" + expected + "' '" + dest + "/" + name + "' >&2";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << snap;
  }

  // Stores an exclusive lock file of another device, written `age` ago.
  std::string PlantExclusiveLock(std::chrono::seconds age) {
    engine1_cmd::config::GlobalOptions g;
    g.Repo = json;
    g.Password = "vault key";
    g.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
    auto repo = engine1_cmd::config::OpenRepository(lib::context::Context::Background(), g);
    EXPECT_TRUE(repo) << repo.error().Text();
    if (!repo) return "";
    engine1::SealedBackendRepository locks((*repo)->Backend(), *(*repo)->Key());
    engine1::LockInfo other;
    other.Time = lib::json::Time::Local(lib::clock::Real()->Now() - age);
    other.Exclusive = true;
    other.Hostname = "elsewhere";
    other.PID = 1;
    other.Job.Device = "device-2";
    auto text = lib::json::Marshal(other);
    auto id = locks.SaveJSONUnpacked(lib::context::Context::Background(), engine1::LockFile, *text);
    EXPECT_TRUE(id) << id.error().Text();
    (*repo)->Close().Ignore();
    return id ? id->String() : "";
  }

  std::string base, vault, json;
  std::map<std::string, std::string> env;
};

libquarn::ContentMeasurement VaultStats(const std::string& out) {
  std::smatch m;
  static const std::regex re("(^|\n)CONTROL VAULTSTATS ([A-Za-z0-9+/=]+)\n");
  libquarn::ContentMeasurement cm;
  EXPECT_TRUE(std::regex_search(out, m, re)) << out;
  if (m.empty()) return cm;
  auto text = lib::encoding::base64::StdEncoding().DecodeString(m[2].str());
  EXPECT_TRUE(text);
  if (!text) return cm;
  EXPECT_EQ(lib::json::Unmarshal(*text, cm), lib::Error()) << *text;
  return cm;
}

// Two items, five snapshots: deleting the oldest snapshot of item A removes exactly the
// packs its backup wrote (nothing later shares them), reports the content of what is
// left, and every other snapshot still restores.
TEST_F(CleanupVault, DeletingOneSnapshotPrunesOnlyItsPacks) {
  const std::string a = base + "/srcA", b = base + "/srcB";
  const std::string shared = RandomBytes(200000, 9);
  WriteFile(a + "/a.bin", RandomBytes(300000, 1));
  WriteFile(b + "/b.bin", RandomBytes(300000, 2));
  WriteFile(b + "/dir/shared.bin", shared);

  const auto before = Names("data");
  const std::string a1 = Backup("item-A", a);
  auto written = Names("data");
  for (const auto& n : before) written.erase(n);
  ASSERT_FALSE(written.empty());
  const std::string b1 = Backup("item-B", b);
  // A's new state holds B's content too (one content in two items).
  WriteFile(a + "/a.bin", RandomBytes(300000, 3));
  WriteFile(a + "/copy/shared.bin", shared);
  const std::string a2 = Backup("item-A", a);
  const std::string b2 = Backup("item-B", b);
  const std::string a3 = Backup("item-A", a);
  ASSERT_EQ(Files("snapshots").size(), 5u);
  const auto packsBefore = Names("data");

  // What an interrupted job left in the temporary folder goes too.
  WriteFile(vault + "/tmp/left-behind", "x");
  // An hour on: no pack is too young to prune.
  AgePacks();
  TorvikRun r = Cleanup(R"({"ReallyDelete":true,"DeleteSnapshots":[")" + a1 + R"("],"ErrorIfLocked":true})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Cleanup complete!\nRemoved 1 old temporary file(s) from the Storage Vault.\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(vault + "/tmp/left-behind"));
  ExpectInOrder(r.out, {"Removing 1 old backup job(s)...\n", "Removing job from ", " (" + a1.substr(0, 8) + ")...\n",
                        "Searching Storage Vault for excess data no longer referenced by any job...\n",
                        "Search complete (found " + std::to_string(written.size()) + "/" +
                            std::to_string(packsBefore.size()) + " unreferenced packs)\n",
                        "Removing unreferenced data...\n", "Cleanup complete!\n",
                        "Checking Storage Vault free space...\n", "CONTROL REPOUSAGE ", "Analyzing vault content...\n",
                        "CONTROL VAULTSTATS ", "Completed analyzing vault content.\n"});
  EXPECT_EQ(r.err, "");

  std::set<std::string> expected = packsBefore;
  for (const auto& n : written) expected.erase(n);
  EXPECT_EQ(Names("data"), expected);
  EXPECT_FALSE(Names("snapshots").contains(a1));
  EXPECT_EQ(Files("snapshots").size(), 4u);
  EXPECT_EQ(Files("index").size(), 1u) << "the rewritten index replaces every other";
  EXPECT_EQ(Files("packindex").size(), 4u);

  // The measurement: every byte of the packs is counted once, under the labels of the
  // snapshots that use it; B's content serves both items' newest and older snapshots.
  const libquarn::ContentMeasurement cm = VaultStats(r.out);
  ASSERT_TRUE(cm.Components);
  EXPECT_GT(cm.MeasureStarted, 0);
  EXPECT_GE(cm.MeasureCompleted, cm.MeasureStarted);
  int64_t total = 0, onDisk = 0;
  std::set<std::vector<std::string>> keys;
  for (const auto& c : *cm.Components) {
    total += c.Bytes;
    ASSERT_TRUE(c.UsedBy);
    EXPECT_TRUE(std::is_sorted(c.UsedBy->begin(), c.UsedBy->end()));
    keys.insert(*c.UsedBy);
  }
  for (const auto& [n, s] : Files("data")) onDisk += static_cast<int64_t>(s);
  EXPECT_EQ(total, onDisk);
  EXPECT_TRUE(keys.contains({"CURRENT/item-A", "CURRENT/item-B", "HISTORIC/item-A", "HISTORIC/item-B"}))
      << r.out;
  EXPECT_EQ(keys.size(), cm.Components->size());
  for (const auto& k : keys) EXPECT_FALSE(k == std::vector<std::string>{""}) << "no unreferenced pack is left";

  // dedupsize measures the same vault alone, as one line of JSON (after the lock
  // manager's line for the exclusive lock).
  TorvikRun d = RunEngine({"dedupsize"}, env);
  ASSERT_EQ(d.code, 0) << d.err;
  const std::string lockLine = "CONTROL EXCLUSIVE_LOCK\n";
  ASSERT_EQ(d.out.rfind(lockLine + "{\"MeasureStarted\":", 0), 0u) << d.out;
  libquarn::ContentMeasurement again;
  ASSERT_EQ(lib::json::Unmarshal(d.out.substr(lockLine.size()), again), lib::Error());
  ASSERT_TRUE(again.Components);
  EXPECT_EQ(again.Components->size(), cm.Components->size());

  // The per-pack table instead of the result: only for exactly "1".
  d = RunEngine({"dedupsize"}, [&] {
    auto e = env;
    e["QUARN_DDS_FULL_PACKINFO"] = "1";
    return e;
  }());
  EXPECT_EQ(d.code, 1);
  EXPECT_NE(d.err.find("Abandoned"), std::string::npos) << d.err;
  ASSERT_EQ(d.out.rfind(lockLine + "pack\tsize\tusedby\n", 0), 0u) << d.out;
  EXPECT_EQ(static_cast<size_t>(std::count(d.out.begin(), d.out.end(), '\n')), expected.size() + 2) << d.out;
  EXPECT_NE(d.out.find(std::string("CURRENT/item-A") + '\0' + "CURRENT/item-B"), std::string::npos);
  d = RunEngine({"dedupsize"}, [&] {
    auto e = env;
    e["QUARN_DDS_FULL_PACKINFO"] = "true";
    return e;
  }());
  EXPECT_EQ(d.code, 0) << d.err;

  ExpectRestoresAs(a3, a, "srcA");
  ExpectRestoresAs(a2, a, "srcA");
  ExpectRestoresAs(b1, b, "srcB");
  ExpectRestoresAs(b2, b, "srcB");

  // Nothing more to delete: no rewrite, the same packs.
  r = Cleanup(R"({"ReallyDelete":true})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Removing 0 old backup job(s)...\n"), std::string::npos);
  EXPECT_NE(r.out.find("Search complete (found 0/" + std::to_string(expected.size()) + " unreferenced packs)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Removing unreferenced data"), std::string::npos);
  EXPECT_EQ(Names("data"), expected);
}

// Bad requests fail before anything changes; an ID that matches nothing is ignored.
TEST_F(CleanupVault, BadRequestsChangeNothing) {
  const std::string a = base + "/srcA";
  WriteFile(a + "/a.bin", RandomBytes(100000, 1));
  const std::string a1 = Backup("item-A", a);
  const auto packs = Names("data");
  for (const std::string& bad : {std::string(""), std::string("not json"), std::string("[1]"),
                                 std::string(R"({"DeleteSnapshots":"x"})"), std::string(R"({"ReallyDelete":1})")}) {
    TorvikRun r = Cleanup(bad);
    EXPECT_EQ(r.code, 1) << bad << "\n" << r.out;
    EXPECT_NE(r.err.find("Malformed request"), std::string::npos) << bad << "\n" << r.err;
    EXPECT_EQ(r.out, "") << bad;
  }
  // Upper-case digits and unknown IDs match no snapshot: the request fails, naming the
  // ID, and removes nothing, not even the snapshots it does name. A second value is not
  // read.
  std::string upper = a1;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& unknown : {upper, std::string(64, '0')}) {
    SCOPED_TRACE(unknown);
    TorvikRun r = Cleanup(R"({"ReallyDelete":true,"DeleteSnapshots":[")" + a1 + R"(",")" + unknown +
                          R"("]} {"DeleteSnapshots":[")" + a1 + R"("]})");
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Snapshot " + unknown + " is not in this Storage Vault\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Removing job from"), std::string::npos);
    EXPECT_TRUE(Names("snapshots").contains(a1));
    EXPECT_EQ(Names("data"), packs);
  }
}

// Beside a running cleanup's lock (another device's, 10 minutes old): an empty request
// steps aside successfully, a request to delete snapshots fails and deletes nothing.
TEST_F(CleanupVault, RecentExclusiveLockOfAnotherDevice) {
  const std::string a = base + "/srcA";
  WriteFile(a + "/a.bin", RandomBytes(100000, 1));
  const std::string a1 = Backup("item-A", a);
  const std::string lock = PlantExclusiveLock(std::chrono::minutes(10));
  ASSERT_FALSE(lock.empty());

  TorvikRun r = Cleanup(R"({"ReallyDelete":true})");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  ExpectInOrder(r.out, {"Skipping cleanup (this Storage Vault is being cleaned up simultaneously)\n",
                        "The other cleanup job is still active, as of "});
  EXPECT_EQ(r.out.find("Searching Storage Vault"), std::string::npos);

  r = Cleanup(R"({"ReallyDelete":true,"DeleteSnapshots":[")" + a1 + R"("]})");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_TRUE(Names("snapshots").contains(a1));
  EXPECT_EQ(r.out.find("Removing job from"), std::string::npos);

  r = Cleanup(R"({"ErrorIfLocked":true})");
  EXPECT_EQ(r.code, 1) << r.out << r.err;

  // remove: exit 1, the snapshot unchanged.
  r = RunEngine({"remove", "--snapshotid", a1, "--filename", "srcA/a.bin"}, env);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("CONTROL SNAPSHOTID"), std::string::npos);
  EXPECT_TRUE(Names("snapshots").contains(a1));
  EXPECT_TRUE(Names("locks").contains(lock));
}

// A cleanup's grace for young packs on a local-folder vault, whose listing gives the
// packs' mtimes (tests/support/grace_road.h).
TEST(CleanupGrace, KeepsPacksYoungerThanAnHourOnALocalFolder) {
  char tmpl[] = "/tmp/torvik-grace-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string base = tmpl, vault = base + "/vault";
  fs::create_directories(vault);
  const std::string json = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
  const std::map<std::string, std::string> env = {
      {"QUARN_DEVICE_ID", "device-1"}, {"QUARN_ENGINE1_PASSWORD", "vault key"}, {"QUARN_ENGINE1_REPOSITORY", json}};
  tests::support::ExpectYoungPacksToStayAndOldOnesToGo(env, base, tests::support::FolderPackStore(vault + "/data"));
  fs::remove_all(base);
}

// The same road from a computer whose clock is two hours off either way: the grace is
// judged on the store's time (what it lists for the packs against what it lists for a
// file written now), so a pack younger than an hour by the store stays however far
// this computer's clock is ahead, and one older goes however far it is behind.
TEST(CleanupGrace, IsJudgedOnTheStoresTimeWhateverThisComputersClockSays) {
  for (const char* offset : {"7200", "-7200"}) {
    SCOPED_TRACE(offset);
    char tmpl[] = "/tmp/torvik-grace-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string base = tmpl, vault = base + "/vault";
    fs::create_directories(vault);
    const std::string json = R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})";
    const std::map<std::string, std::string> env = {{"QUARN_DEVICE_ID", "device-1"},
                                                    {"QUARN_ENGINE1_PASSWORD", "vault key"},
                                                    {"QUARN_ENGINE1_REPOSITORY", json},
                                                    {"QUARN_TEST_CLOCK_OFFSET", offset}};
    tests::support::ExpectYoungPacksToStayAndOldOnesToGo(env, base, tests::support::FolderPackStore(vault + "/data"));
    fs::remove_all(base);
  }
}

// A lock file the vault will not take (a full disk, a refused write) is the storage's
// failure, not another job's lock: a cleanup asked to delete a snapshot fails with the
// storage's answer and deletes nothing, as does a prune. A restore still runs without
// a lock and says so; once the vault takes files again the same cleanup does its work
// and what stays restores and verifies clean.
TEST_F(CleanupVault, ALockFileThatCannotBeWrittenIsAnErrorNotALock) {
  const std::string a = base + "/srcA";
  WriteFile(a + "/a.bin", RandomBytes(200000, 1));
  const std::string a1 = Backup("item-A", a);
  WriteFile(a + "/b.bin", RandomBytes(200000, 2));
  const std::string a2 = Backup("item-A", a);
  ASSERT_EQ(Names("snapshots"), (std::set<std::string>{a1, a2}));
  AgePacks();
  const std::string faults = base + "/faults";
  fs::create_directories(faults);
  WriteFile(faults + "/plan", "write 0 error locks/\n");
  auto full = env;
  full["QUARN_TEST_STORAGE_FAULTS"] = faults;
  const std::string remove1 = R"({"ReallyDelete":true,"DeleteSnapshots":[")" + a1 + R"("]})";
  for (const std::string& request : {remove1, std::string(R"({"ReallyDelete":true})")}) {
    SCOPED_TRACE(request);
    TorvikRun r = RunEngine({"cleanup"}, full, request);
    EXPECT_NE(r.code, 0) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("injected fault: input/output error"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("Cannot proceed - another task"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Removing job from"), std::string::npos) << r.out;
    EXPECT_EQ(Names("snapshots"), (std::set<std::string>{a1, a2}));
    EXPECT_TRUE(Names("locks").empty());
  }

  const std::string dst = base + "/restored-full";
  TorvikRun r = RunEngine({"restore", "-RestoreDestPath", dst, "--", a1}, full);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("The Storage Vault's lock file cannot be written (write locks/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("restoring without a lock"), std::string::npos) << r.err;
  EXPECT_EQ(tests::support::ReadWhole(dst + "/srcA/a.bin"), RandomBytes(200000, 1));

  r = Cleanup(remove1);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Names("snapshots"), (std::set<std::string>{a2}));
  ExpectRestoresAs(a2, a, "srcA");
  r = RunEngine({"deepverify"}, env);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "") << r.out;
}

// remove: a file taken from a folder whose identical copy lies elsewhere; the copy keeps
// its content, the statistics drop by that file, the old snapshot is replaced. The two
// folders hold one file under two hard links: their entries are alike to the inode, so
// the snapshot stores one tree for both names, and the removal must change a copy of
// it, not the tree the other name still uses.
TEST_F(CleanupVault, RemoveOneFileOfTwoCopies) {
  const std::string a = base + "/srcA";
  const std::string data = RandomBytes(250000, 4);
  WriteFile(a + "/one/x.bin", data);
  fs::create_directories(a + "/two");
  fs::create_hard_link(a + "/one/x.bin", a + "/two/x.bin");
  WriteFile(a + "/keep.txt", "kept\n");
  const std::string s1 = Backup("item-A", a);
  ASSERT_EQ(s1.size(), 64u);

  TorvikRun r = RunEngine({"remove", "--snapshotid", s1, "--filename", "srcA/one/x.bin"}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string s2 = SnapshotID(r.out);
  ASSERT_EQ(s2.size(), 64u) << r.out;
  EXPECT_NE(s2, s1);
  ExpectInOrder(r.out, {"Removing 1 path(s) from <snapshot/" + s1.substr(0, 8) + ">...\n", "CONTROL SNAPSHOTID " + s2,
                        "Backup job saved (" + s2.substr(0, 8) + ").\n", "Search complete (found "});
  EXPECT_EQ(Names("snapshots"), std::set<std::string>{s2});
  EXPECT_EQ(Files("packindex").size(), 1u);

  TorvikRun snaps = RunEngine({"snapshots"}, env);
  ASSERT_EQ(snaps.code, 0) << snaps.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(snaps.out, m, std::regex(R"re("s":\{[^}]*"Files":(\d+)[^}]*\})re"))) << snaps.out;
  EXPECT_EQ(m[1], "2") << snaps.out;
  ASSERT_TRUE(std::regex_search(snaps.out, m, std::regex(R"re("Bytes":(\d+))re"))) << snaps.out;
  EXPECT_EQ(std::stoull(m[1]), data.size() + 5) << snaps.out;

  fs::remove_all(a + "/one/x.bin");
  ExpectRestoresAs(s2, a, "srcA");

  // The same path twice: the second finds nothing, the vault stays as it was.
  const auto packs = Names("data");
  r = RunEngine({"remove", "--snapshotid", s2, "--filename", "srcA/two/x.bin", "--filename", "srcA/two/x.bin"}, env);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Error deleting file 'srcA/two/x.bin': The selected file 'srcA/two/x.bin' was not found"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Names("snapshots"), std::set<std::string>{s2});
  EXPECT_EQ(Names("data"), packs);

  // Bad input: an error that names what was wrong, nothing changed.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"remove", "--filename", "srcA/keep.txt"}, "Invalid arguments"},
      {{"remove", "--snapshotid", "xyz", "--filename", "srcA/keep.txt"}, "Invalid snapshot selected"},
      {{"remove", "--snapshotid", "abc", "--filename", "srcA/keep.txt"}, "Invalid snapshot selected"},
      {{"remove", "--snapshotid", s2, "--filename", "/srcA/keep.txt"}, "The selected file '/srcA/keep.txt' was not found"},
      {{"remove", "--snapshotid", s2, "--filename", "srcA/keep.txt/x"}, "'keep.txt' is a file, expected a directory"},
      {{"remove", "--snapshotid", std::string(64, 'a'), "--filename", "srcA/keep.txt"},
       "Snapshot " + std::string(64, 'a') + " is not in this Storage Vault"}};
  for (const auto& [args, text] : bad) {
    r = RunEngine(args, env);
    EXPECT_EQ(r.code, 1) << args[1] << " " << args[2] << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
  }
  r = RunEngine({"remove", "--bogus"}, env);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(Names("snapshots"), std::set<std::string>{s2});
  EXPECT_EQ(Names("data"), packs);
}

}  // namespace
