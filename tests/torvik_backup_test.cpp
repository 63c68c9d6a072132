// "torvik engine backup" of a generated folder into a local-folder vault, as a backup
// job starts it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <functional>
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
#include "lib/encoding/base64/base64.h"
#include "tests/support/data_runs.h"
#include "tests/support/eventually.h"
#include "tests/support/engine_output.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::DataRuns;

namespace fs = std::filesystem;

using EngineRun = tests::support::TorvikRun;

using tests::support::ExpectInOrder;
using tests::support::RandomBytes;
using tests::support::RunEngine;
using tests::support::SnapshotID;
using tests::support::WriteFile;

struct BackupVault : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/torvik-backup-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    vault = base + "/vault";
    src = base + "/src";
    fs::create_directories(vault);
    fs::create_directories(src + "/sub/deeper");
    WriteFile(src + "/a.bin", RandomBytes(300000, 1));
    WriteFile(src + "/sub/b.bin", RandomBytes(300000, 2));
    WriteFile(src + "/sub/deeper/c.txt", "hello\n");
    env = {{"QUARN_DEVICE_ID", "device-1"},
           {"QUARN_ENGINE1_PASSWORD", "vault key"},
           {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vault + R"("})"}};
    EngineRun r = RunEngine({"init"}, env);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(base); }

  EngineRun Backup(std::map<std::string, std::string> extra = {}, std::vector<std::string> paths = {}) {
    if (paths.empty()) paths = {src};
    std::map<std::string, std::string> e = env;
    for (auto& [k, v] : extra) e[k] = v;
    std::vector<std::string> args = {"backup", "-c", "item-1", "--"};
    for (const auto& p : paths) args.push_back(lib::encoding::base64::EncodeToString(p));
    return RunEngine(args, e);
  }

  // Pack files of the vault and their total size.
  std::map<std::string, uintmax_t> Packs() const {
    std::map<std::string, uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (e.is_regular_file()) out[e.path().filename()] = e.file_size();
    }
    return out;
  }
  size_t Snapshots() const {
    size_t n = 0;
    if (!fs::is_directory(vault + "/snapshots")) return 0;
    for (const auto& e : fs::directory_iterator(vault + "/snapshots")) n += e.is_regular_file();
    return n;
  }

  // Backs up, then restores that snapshot into a fresh folder: the restored copy of
  // src, or "" after reporting the failure.
  std::string BackupAndRestore() {
    EngineRun r = Backup();
    if (r.code != 0) {
      ADD_FAILURE() << r.out << r.err;
      return "";
    }
    const std::string snap = SnapshotID(r.out);
    if (snap.size() != 64u) {
      ADD_FAILURE() << r.out;
      return "";
    }
    const std::string dest = base + "/restored";
    EngineRun back = RunEngine({"restore", "-RestoreDestPath", dest, "--", snap}, env);
    if (back.code != 0) {
      ADD_FAILURE() << back.out << back.err;
      return "";
    }
    return dest + "/" + fs::path(src).filename().string();
  }

  std::string base, vault, src;
  std::map<std::string, std::string> env;
};

TEST_F(BackupVault, FirstUnchangedAndChangedBackups) {
  EngineRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ExpectInOrder(r.out, {"Checking Storage Vault free space...\n", "CONTROL REPOUSAGE ", "Scanning 1 path(s)...\n",
                        "Found 3 files (", "CONTROL TOTALDIRS ", "CONTROL TOTALFILES 3\n", "Duration: ",
                        "CONTROL TOTALFILES 3\n", "CONTROL SNAPSHOTID ", "Backup job saved (", "CONTROL UPLOADSIZE ",
                        "CONTROL DOWNLOADSIZE ", "Checking Storage Vault free space...\n", "CONTROL REPOUSAGE "});
  EXPECT_EQ(r.out.find("Deduplicating"), std::string::npos);
  const std::string first = SnapshotID(r.out);
  ASSERT_EQ(first.size(), 64u) << r.out;
  EXPECT_NE(r.out.find("Backup job saved (" + first.substr(0, 8) + ").\n"), std::string::npos);
  const auto packsAfterFirst = Packs();
  uintmax_t firstBytes = 0;
  for (auto& [n, s] : packsAfterFirst) firstBytes += s;
  EXPECT_GT(firstBytes, 600000u);

  // Nothing changed: every file is taken over from the parent, no pack is written.
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ExpectInOrder(r.out, {"CONTROL REPOUSAGE ", "Deduplicating based on previous backup job (" + first.substr(0, 8) + ")\n",
                        "Scanning 1 path(s)...\n", "CONTROL TOTALFILES 3\n", "CONTROL SNAPSHOTID "});
  const std::string second = SnapshotID(r.out);
  ASSERT_EQ(second.size(), 64u);
  EXPECT_NE(second, first);
  EXPECT_EQ(Packs(), packsAfterFirst);
  EXPECT_EQ(Snapshots(), 2u);

  // One file changed: only its chunks (and the changed folder trees) are written.
  WriteFile(src + "/sub/b.bin", RandomBytes(300000, 3));
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string third = SnapshotID(r.out);
  ASSERT_EQ(third.size(), 64u);
  EXPECT_NE(r.out.find("Deduplicating based on previous backup job (" + second.substr(0, 8) + ")\n"),
            std::string::npos);
  uintmax_t newBytes = 0;
  for (auto& [n, s] : Packs()) {
    if (!packsAfterFirst.contains(n)) newBytes += s;
  }
  EXPECT_GE(newBytes, 300000u);
  EXPECT_LT(newBytes, 400000u);
}

TEST_F(BackupVault, MissingAndInvalidIncludePaths) {
  EngineRun r = Backup({}, {src + "/nothing-here", src + "/sub"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "Missing: '" + src + "/nothing-here'\n");
  EXPECT_NE(r.out.find("Scanning 1 path(s)...\n"), std::string::npos);
  EXPECT_NE(r.out.find("CONTROL TOTALFILES 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(SnapshotID(r.out).size(), 64u);

  // A path with a NUL byte names nothing, even where the part before the byte exists:
  // it is missing, and its line shows the byte escaped.
  r = Backup({}, {src + std::string("/sub\0/../..", 11), src + "/sub"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "Missing: '" + src + "/sub\\x00/../..'\n");
  EXPECT_NE(r.out.find("CONTROL TOTALFILES 2\n"), std::string::npos) << r.out;
  r = Backup({}, {src + std::string("/sub\0", 5)});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find('\0'), std::string::npos) << "no raw NUL on standard error";
  EXPECT_NE(r.err.find("Couldn't find any of the selected directories/files"), std::string::npos) << r.err;

  r = Backup({}, {src + "/nothing-here"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Couldn't find any of the selected directories/files"), std::string::npos) << r.err;

  r = RunEngine({"backup", "-c", "item-1", "--", "not base64!"}, env);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Invalid include path ("), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("CONTROL REPOUSAGE"), std::string::npos) << r.out;
  EXPECT_EQ(Snapshots(), 2u);
}

TEST_F(BackupVault, LimitsEndTheRunAndTheVaultStillWorks) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {{{"QUARN_PROTECTION_LIMIT", "0"}},
       "CONTROL QUOTAFAIL\n",
       "There's no free quota to run this job. Reduce the size of other Protected Items before retrying.\n"
       "Abandoning backup job (Protected Item quota exceeded)\n"},
      {{{"QUARN_PROTECTION_LIMIT", "many"}}, "", "invalid syntax"},
      {{{"QUARN_PROTECTION_LIMIT", "1000"}},
       "CONTROL QUOTAFAIL\n",
       "backup would exceed Protected Item quota limit (1000B remaining).\n"
       "Abandoning backup job (Protected Item quota exceeded)\n"},
      {{{"QUARN_STORAGE_LIMIT", "1"}},
       "CONTROL QUOTAFAIL\n",
       "There's no free quota to run this job. Clean up data from this Storage Vault before retrying.\n"
       "Abandoning backup job (Storage Vault quota exceeded)\n"},
      {{{"QUARN_STORAGE_LIMIT", "1x"}}, "", "invalid syntax"},
      {{{"QUARN_STOP_AFTER", "0"}}, "CONTROL OPERATION_CANCELLED\n", "Interrupting backup job (exceeded time limit of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.begin()->first + "=" + c.env.begin()->second);
    EngineRun r = Backup(c.env);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(SnapshotID(r.out), "") << r.out;
    EXPECT_EQ(Snapshots(), 0u);
  }
  // The quota refusal of the scan comes before anything is written: no second measure.
  EngineRun r = Backup({{"QUARN_PROTECTION_LIMIT", "1000"}});
  EXPECT_EQ(r.out.find("Checking Storage Vault free space..."), r.out.rfind("Checking Storage Vault free space..."));

  // Limits that leave room (a time limit too long for the clock is no limit), and then
  // none: the vault takes a normal backup.
  r = Backup({{"QUARN_PROTECTION_LIMIT", "100000000"}, {"QUARN_STORAGE_LIMIT", "100000000"},
              {"QUARN_STOP_AFTER", "9223372036854775807"}});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(SnapshotID(r.out).size(), 64u);
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Deduplicating based on previous backup job ("), std::string::npos);
  EXPECT_EQ(Snapshots(), 2u);
}

// The vault's size in the last measurement of a run.
uint64_t LastVaultSize(const std::string& out) {
  size_t at = out.rfind("CONTROL REPOUSAGE ");
  if (at == std::string::npos) return 0;
  size_t end = out.find('\n', at);
  std::string line = out.substr(at, end - at);
  return std::stoull(line.substr(line.rfind(',') + 1));
}

TEST_F(BackupVault, ParentChoiceAndStorageQuota) {
  EngineRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string first = SnapshotID(r.out);
  const uint64_t size = LastVaultSize(r.out);
  ASSERT_GT(size, 0u);

  // "-f" wins over "--parent": every file is read again.
  r = RunEngine({"backup", "-f", "--parent", first, "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)},
             env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Deduplicating"), std::string::npos) << r.out;
  // Another Protected Item has no parent in this vault.
  r = RunEngine({"backup", "-c", "item-2", "--", lib::encoding::base64::EncodeToString(src)}, env);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Deduplicating"), std::string::npos) << r.out;
  const uint64_t now = LastVaultSize(r.out);

  // Below the vault's size is refused before anything runs. A limit a little above it
  // passes, and the watcher's first check at once counts this run's lock upload (some
  // 150 bytes). The measured size holds a lock file, whose length varies by a few bytes
  // from run to run, so the limits keep a margin.
  r = Backup({{"QUARN_STORAGE_LIMIT", std::to_string(now - 1000)}});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Clean up data from this Storage Vault before retrying."), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("CONTROL UPLOADSIZE"), std::string::npos) << r.out;
  // The scan, begun before the vault was opened, shows none of its lines.
  EXPECT_EQ(r.out.find("Found "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CONTROL TOTALFILES"), std::string::npos) << r.out;
  r = Backup({{"QUARN_STORAGE_LIMIT", std::to_string(now + 60)}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find("There's no free quota"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Interrupting backup job (exceeded Storage Vault quota of "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("CONTROL QUOTAFAIL\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CONTROL UPLOADSIZE "), std::string::npos) << r.out;
  EXPECT_EQ(SnapshotID(r.out), "");
  EXPECT_EQ(Snapshots(), 3u);

  // A snapshot file that fails its check is passed over in the search for the parent,
  // whatever its item, with a warning that names it: it would fail every later backup.
  WriteFile(vault + "/snapshots/" + std::string(64, 'a'), "not a snapshot");
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Snapshot aaaaaaaa cannot be read and was passed over: "), std::string::npos) << r.err;
  EXPECT_NE(SnapshotID(r.out), "");
  fs::remove(vault + "/snapshots/" + std::string(64, 'a'));
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
}

// The path of the first lock file that appears in the vault; empty when none does.
std::string AwaitLockFile(const std::string& vault) {
  std::string found;
  tests::support::Eventually([&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(vault + "/locks", ec)) {
      found = e.path();
      return true;
    }
    return false;
  });
  return found;
}

size_t FilesUnder(const std::string& dir) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) n += e.is_regular_file();
  return n;
}

// Enough data to fill packs while the lock is still being taken.
void AddLargeFiles(const std::string& src) {
  for (int i = 0; i < 4; ++i) WriteFile(src + "/large" + std::to_string(i) + ".bin", RandomBytes(6 << 20, 10 + i));
}

// The vault as the engine opens it, for writing lock files beside a running job.
lib::Result<std::shared_ptr<engine1::repository::Repository>> OpenVault(const std::string& repoJSON) {
  engine1_cmd::config::GlobalOptions g;
  g.Repo = repoJSON;
  g.Password = "vault key";
  g.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
  auto repo = engine1_cmd::config::OpenRepository(lib::context::Context::Background(), g);
  EXPECT_TRUE(repo) << repo.error().Text();
  return repo;
}

// The backup starts its work while its lock is taken. When the lock's second check
// fails, none of that work may show: no line of it, nothing in the vault.
TEST_F(BackupVault, LockThatBacksOffLeavesNoTraceOfTheWorkBegun) {
  AddLargeFiles(src);
  auto repo = OpenVault(env["QUARN_ENGINE1_REPOSITORY"]);
  ASSERT_TRUE(repo);
  engine1::SealedBackendRepository locks((*repo)->Backend(), *(*repo)->Key());
  auto run = std::async(std::launch::async, [&] { return Backup(); });
  const std::string own = AwaitLockFile(vault);
  ASSERT_FALSE(own.empty());
  // A lock file whose bytes are whole but say no lock may be a newer writer's live
  // lock: it is in the way. (Bytes that fail their check are no holder and go.)
  auto bad = locks.SaveJSONUnpacked(lib::context::Context::Background(), engine1::LockFile, "not a lock");
  ASSERT_TRUE(bad) << bad.error().Text();
  EngineRun r = run.get();
  EXPECT_NE(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("lock file " + bad->Str() + " cannot be checked"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Checking Storage Vault free space"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CONTROL"), std::string::npos) << r.out;
  EXPECT_EQ(FilesUnder(vault + "/data"), 0u);
  EXPECT_EQ(FilesUnder(vault + "/index"), 0u);
  EXPECT_EQ(Snapshots(), 0u);
  EXPECT_FALSE(fs::exists(own)) << "the backup released its lock";

  fs::remove(vault + "/locks/" + bad->String());
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Snapshots(), 1u);
  (*repo)->Close().Ignore();
}

// Runs job while an exclusive lock of another device appears beside the job's own lock
// file (so the job's second check meets it) and goes again once the job has backed off
// from it; the job's result.
EngineRun WithExclusiveLockDuringTheWait(const std::string& vault, const std::string& repoJSON,
                                         const std::function<EngineRun()>& job,
                                         const std::function<void()>& whileThere = {}) {
  auto repo = OpenVault(repoJSON);
  if (!repo) return {};
  engine1::SealedBackendRepository locks((*repo)->Backend(), *(*repo)->Key());
  engine1::LockInfo other;
  other.Time = lib::json::Time::Local(lib::clock::Real()->Now());
  other.Exclusive = true;
  other.Hostname = "elsewhere";
  other.PID = 1;
  auto json = lib::json::Marshal(other);

  auto run = std::async(std::launch::async, job);
  const std::string own = AwaitLockFile(vault);
  EXPECT_FALSE(own.empty());
  auto id = locks.SaveJSONUnpacked(lib::context::Context::Background(), engine1::LockFile, *json);
  EXPECT_TRUE(id) << id.error().Text();
  // The job has met the other lock when it gives up its own to wait.
  EXPECT_TRUE(tests::support::Eventually([&] { return !fs::exists(own); }, tests::support::kWaitLimit))
      << "the job never backed off from the exclusive lock";
  if (whileThere) whileThere();
  if (id) fs::remove(vault + "/locks/" + id->String());
  EngineRun r = run.get();
  (*repo)->Close().Ignore();
  return r;
}

// Whether every file under src has the same bytes under dest.
void ExpectSameFiles(const std::string& src, const std::string& dest) {
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    auto rel = fs::relative(e.path(), src);
    std::ifstream a(e.path(), std::ios::binary), b(fs::path(dest) / rel, std::ios::binary);
    std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
    EXPECT_TRUE(x == y) << rel;
  }
}

// An exclusive lock that appears during the wait makes the backup back off, wait and
// try again (15 s later); the work begun under the first attempt is dropped and the
// backup runs afresh: its lines appear once, and what it saved restores.
TEST_F(BackupVault, ExclusiveLockDuringTheWaitMeansAFreshStartLater) {
  AddLargeFiles(src);
  EngineRun r = WithExclusiveLockDuringTheWait(
      vault, env["QUARN_ENGINE1_REPOSITORY"], [&] { return Backup(); },
      [&] { EXPECT_EQ(FilesUnder(vault + "/data"), 0u) << "nothing written under the attempt that backed off"; });
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  size_t checks = 0;
  for (size_t at = 0; (at = r.out.find("Checking Storage Vault free space...\n", at)) != std::string::npos; ++at) {
    checks++;
  }
  EXPECT_EQ(checks, 2u) << "once before and once after the run\n" << r.out;
  EXPECT_EQ(Snapshots(), 1u);
  const std::string snap = SnapshotID(r.out);
  ASSERT_EQ(snap.size(), 64u);

  // A restore meeting the same: it reads the vault again after waiting, and restores.
  const std::string dest = base + "/restored";
  EngineRun back = WithExclusiveLockDuringTheWait(vault, env["QUARN_ENGINE1_REPOSITORY"], [&] {
    return RunEngine({"restore", "-RestoreDestPath", dest, "--", snap}, env);
  });
  ASSERT_EQ(back.code, 0) << back.out << back.err;
  EXPECT_NE(back.out.find("Restoring <Snapshot " + snap.substr(0, 8)), std::string::npos) << back.out;
  ExpectSameFiles(src, dest + "/" + fs::path(src).filename().string());
}

// On this platform a name is the bytes of its directory entry: a backslash is no
// separator and "X:" no drive, so names that the Windows rules would fold together stay
// apart, each with its own content, through a backup and a restore.
// A sparse file of many chunks (written into place by several writers at once) comes
// back byte for byte with the same holes, its trailing one too; backed up again from
// where it was restored, it adds no data to the vault.
TEST_F(BackupVault, ALargeSparseFileRestoresWithItsHolesAndBacksUpAgainAsStored) {
  const std::string path = src + "/sparse.img";
  {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Runs of random data with holes of a MiB between them, and a hole at the end.
    for (int i = 0; i < 6; ++i) {
      const std::string data = RandomBytes(3 << 20, 40 + i);
      const off_t at = static_cast<off_t>(i) * (4 << 20);
      ASSERT_EQ(::pwrite(fd, data.data(), data.size(), at), static_cast<ssize_t>(data.size()));
    }
    ASSERT_EQ(::ftruncate(fd, 26 << 20), 0);
    ::close(fd);
  }
  const std::string restored = BackupAndRestore();
  ASSERT_FALSE(restored.empty());
  EXPECT_TRUE(tests::support::ReadWhole(restored + "/sparse.img") == tests::support::ReadWhole(path));
  EXPECT_EQ(fs::file_size(restored + "/sparse.img"), uintmax_t{26} << 20);
  const auto runs = DataRuns(restored + "/sparse.img");
  EXPECT_EQ(runs, DataRuns(path));
  EXPECT_EQ(runs.size(), 6u);

  const auto packs = Packs();
  EngineRun again = Backup({}, {restored});
  ASSERT_EQ(again.code, 0) << again.out << again.err;
  uintmax_t added = 0;
  for (auto& [n, size] : Packs()) {
    if (!packs.contains(n)) added += size;
  }
  EXPECT_LT(added, 64u << 10);  // the new folder's trees only
}

// A first backup's index goes out in bounded pieces, not as one file of the whole vault
// at its end (however short the backup): with a piece bound of one entry each pack's
// entries are a file of their own. The vault verifies, the next backup reads
// the pieces, and every snapshot restores.
TEST_F(BackupVault, AFirstBackupWritesItsIndexInBoundedPieces) {
  for (int i = 0; i < 30; ++i) WriteFile(src + "/f" + std::to_string(i) + ".bin", RandomBytes(500000, 100 + i));
  const std::map<std::string, std::string> piece = {{"QUARN_TEST_INDEX_PIECE", "1"}};
  EngineRun first = Backup(piece);
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  const std::string snap1 = SnapshotID(first.out);
  ASSERT_EQ(snap1.size(), 64u) << first.out;
  {
    auto repo = OpenVault(env["QUARN_ENGINE1_REPOSITORY"]);
    ASSERT_TRUE(repo);
    size_t files = 0;
    std::set<engine1::ID> packsListed;
    ASSERT_FALSE((*repo)->List(lib::context::Context::Background(), engine1::IndexFile,
                               [&](const engine1::ID& f) -> lib::Error {
                                 ++files;
                                 auto size = fs::file_size(vault + "/index/" + f.String());
                                 auto store = (*repo)->loadSingleIndex(lib::context::Context::Background(), f,
                                                                       static_cast<int64_t>(size));
                                 EXPECT_TRUE(store);
                                 if (!store) return {};
                                 auto packs = (*store)->Packs();
                                 EXPECT_EQ(packs->size(), 1u) << "one pack's entries to a piece";
                                 packsListed.insert(packs->begin(), packs->end());
                                 return {};
                               }));
    EXPECT_EQ(files, Packs().size());
    EXPECT_EQ(packsListed.size(), Packs().size());
    EXPECT_GE(files, 4u);
    (*repo)->Close().Ignore();
  }
  EngineRun verified = RunEngine({"deepverify"}, env);
  EXPECT_EQ(verified.code, 0) << verified.out << verified.err;

  WriteFile(src + "/f3.bin", RandomBytes(500000, 999));
  EngineRun second = Backup(piece);
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  const std::string snap2 = SnapshotID(second.out);
  ASSERT_EQ(snap2.size(), 64u);
  EXPECT_NE(second.out.find("Deduplicating based on previous backup job (" + snap1.substr(0, 8) + ")\n"),
            std::string::npos);
  for (const std::string& snap : {snap1, snap2}) {
    const std::string dest = base + "/restored-" + snap.substr(0, 8);
    EngineRun back = RunEngine({"restore", "-RestoreDestPath", dest, "--", snap}, env);
    ASSERT_EQ(back.code, 0) << back.out << back.err;
    const std::string got = dest + "/" + fs::path(src).filename().string();
    if (snap == snap2) {
      ExpectSameFiles(src, got);
    } else {
      EXPECT_TRUE(tests::support::ReadWhole(got + "/f3.bin") == RandomBytes(500000, 103));
      EXPECT_TRUE(tests::support::ReadWhole(got + "/f4.bin") == RandomBytes(500000, 104));
    }
  }
}

// A folder of more entries than one tree may hold (the bound made small here) is left
// out of the backup with its reason, before any of its files is read; a folder right at
// the bound is kept. The vault stays sound: the next backup says the same and takes
// the rest over, deep verification finds nothing, and every snapshot restores the rest.
TEST_F(BackupVault, AFolderBeyondTheTreeEntryBoundIsLeftOutAndSaidSo) {
  const std::map<std::string, std::string> bound = {{"QUARN_TEST_TREE_ENTRIES", "20"}};
  for (int i = 0; i < 21; ++i) WriteFile(src + "/wide/f" + std::to_string(i), RandomBytes(1000, 500 + i));
  for (int i = 0; i < 20; ++i) WriteFile(src + "/full/f" + std::to_string(i), RandomBytes(1000, 600 + i));
  const std::string refusal = "Warning for " + fs::path(src).filename().string() +
                              "/wide: Couldn't check directory contents: The folder holds 21 entries, more than the "
                              "20 a backup stores in one folder\n";
  auto files = [](const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = tests::support::ReadWhole(e.path());
    }
    return out;
  };
  auto expected = files(src);
  for (auto it = expected.begin(); it != expected.end();) it = it->first.starts_with("wide/") ? expected.erase(it) : ++it;
  ASSERT_EQ(expected.size(), 23u);

  std::vector<std::string> snaps;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EngineRun r = Backup(bound);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
    const std::string snap = SnapshotID(r.out);
    ASSERT_EQ(snap.size(), 64u) << r.out << r.err;
    if (round == 1) {
      EXPECT_NE(r.out.find("Deduplicating based on previous backup job (" + snaps[0].substr(0, 8) + ")\n"),
                std::string::npos)
          << r.out;
    }
    snaps.push_back(snap);
  }
  // The folder at the bound is listed, nothing of the one beyond it.
  EngineRun ls = RunEngine({"ls", snaps[1]}, env);
  ASSERT_EQ(ls.code, 0) << ls.err;
  EXPECT_NE(ls.out.find("\"p\":\"src/full/f19\""), std::string::npos) << ls.out;
  EXPECT_EQ(ls.out.find("wide"), std::string::npos) << ls.out;

  EngineRun verified = RunEngine({"deepverify"}, env);
  EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
  for (const std::string& snap : snaps) {
    const std::string dest = base + "/restored-" + snap.substr(0, 8);
    EngineRun back = RunEngine({"restore", "-RestoreDestPath", dest, "--", snap}, env);
    ASSERT_EQ(back.code, 0) << back.out << back.err;
    EXPECT_TRUE(files(dest + "/" + fs::path(src).filename().string()) == expected) << snap;
  }
}

TEST_F(BackupVault, NamesAreKeptByteExact) {
  const std::string odd = src + "/odd";
  fs::create_directories(odd + "/dir\\with\\backslashes");
  const std::vector<std::string> names = {"same.txt", "a\\same.txt", "b\\same.txt", "a:",     "a__",  "X:",
                                          "X__",      "c:d",         "c__d",        "trail\\", "\\lead", "q?*|<>\""};
  for (size_t i = 0; i < names.size(); ++i) WriteFile(odd + "/" + names[i], "content " + std::to_string(i) + "\n");
  WriteFile(odd + "/dir\\with\\backslashes/inner", "inner\n");
  const std::string restored = BackupAndRestore();
  ASSERT_FALSE(restored.empty());
  const std::string got = restored + "/odd";
  std::vector<std::string> listed;
  for (const auto& e : fs::directory_iterator(got)) listed.push_back(e.path().filename().string());
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> want = names;
  want.push_back("dir\\with\\backslashes");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(listed, want);
  ExpectSameFiles(src, restored);
  for (size_t i = 0; i < names.size(); ++i) {
    std::ifstream f(got + "/" + names[i], std::ios::binary);
    std::string x((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(x, "content " + std::to_string(i) + "\n") << names[i];
  }
}

// A job whose lock files are removed while it runs has lost its lock: others may have
// changed the vault since. It ends with that error and saves no snapshot; the vault
// stays sound and the next backup succeeds.
TEST_F(BackupVault, ALostLockEndsTheJobWithoutASnapshot) {
  AddLargeFiles(src);
  auto run = std::async(std::launch::async, [&] { return Backup({{"QUARN_LIMIT_VAULT_SPEED_BPS", "6000000"}}); });
  ASSERT_FALSE(AwaitLockFile(vault).empty());
  // Writes reach the vault only once the lock is held: the first pack being stored
  // marks the job as past the lock's wait, with the throttled uploads still running.
  // What was seen counts: a temporary file may be gone again, renamed or removed, by
  // the time it would be counted a second time.
  ASSERT_TRUE(tests::support::Eventually([&] { return FilesUnder(vault + "/data") + FilesUnder(vault + "/tmp") > 0; }))
      << "no pack was stored";
  for (const auto& e : fs::directory_iterator(vault + "/locks")) fs::remove(e.path());
  EngineRun r = run.get();
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("The Storage Vault was unlocked while this job was still running"), std::string::npos)
      << r.err;
  EXPECT_EQ(SnapshotID(r.out), "") << r.out;
  EXPECT_EQ(Snapshots(), 0u);
  EXPECT_TRUE(fs::is_empty(vault + "/locks")) << "nothing is written under a lost lock";

  const std::string restored = BackupAndRestore();
  ASSERT_FALSE(restored.empty());
  ExpectSameFiles(src, restored);
}

// A throttled backup that is stopped ends within its upload instead of after it, and
// the temporary file of the pack it was storing goes with it: nothing stays in tmp/.
TEST_F(BackupVault, AStoppedThrottledBackupLeavesNoTemporaryFiles) {
  AddLargeFiles(src);
  std::atomic<bool> done = false, sawUpload = false;
  auto run = std::async(std::launch::async, [&] {
    EngineRun r = Backup({{"QUARN_LIMIT_VAULT_SPEED_BPS", "100000"}, {"QUARN_STOP_AFTER", "3"}});
    done = true;
    return r;
  });
  while (!done) {
    if (FilesUnder(vault + "/tmp") > 0) sawUpload = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // not a wait: samples the vault while the job runs
  }
  EngineRun r = run.get();
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("CONTROL OPERATION_CANCELLED\n"), std::string::npos) << r.out;
  EXPECT_EQ(SnapshotID(r.out), "") << r.out;
  EXPECT_TRUE(sawUpload) << "the stop came before any upload began";
  EXPECT_EQ(FilesUnder(vault + "/tmp"), 0u) << "a cut-short upload leaves no temporary file";
  EXPECT_EQ(Snapshots(), 0u);

  // The vault takes the next backup as usual.
  const std::string restored = BackupAndRestore();
  ASSERT_FALSE(restored.empty());
  ExpectSameFiles(src, restored);
}

}  // namespace
