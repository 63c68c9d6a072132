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
#include <functional>
#include <fstream>
#include <future>
#include <thread>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine1/lock.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/history_vault.h"
#include "tests/support/vault_check.h"

namespace {

namespace fs = std::filesystem;
using tests::support::FileNames;
using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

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

struct RepairVault : tests::support::EngineVaultTest {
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
    StartLockHolder(fresh);
    expiredJSON = R"({"time":")" + TimeText(now) + R"(","exclusive":true,"hostname":"host-a","username":"alice","pid":)" +
                  std::to_string(GonePID()) + R"(,"device":"device-1"})";
    expired = PlantLock(expiredJSON);
    staleJSON = R"({"time":")" + TimeText(now - 40 * 60) +
                R"(","exclusive":false,"hostname":"host-b","username":"bob","pid":4242,"gid":50,"device":"device-2"})";
    stale = PlantLock(staleJSON);
    // The vault saw it written as long ago as its record says: a lock's age is read
    // off the time the storage lists for its file.
    fs::last_write_time(vault + "/locks/" + stale, fs::file_time_type::clock::now() - std::chrono::minutes(40));
    ASSERT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{fresh, expired, stale}));
  }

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
  EXPECT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{fresh, stale}));
}

TEST_F(RepairVault, UnlockChoosesWhatGoesByItsFlags) {
  ASSERT_NO_FATAL_FAILURE(PlantThree());
  TorvikRun r = Engine({"unlock", "--remove-only-expired", "--remove-all"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Storage Vault unlocked.\n\n");
  EXPECT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{fresh, stale}));

  r = Engine({"unlock"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Storage Vault unlocked.\n\n");
  EXPECT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{fresh}));

  r = Engine({"unlock", "-remove-all"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{}));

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
  EXPECT_EQ(FileNames(vault + "/locks"), (std::set<std::string>{empty, forged}));

  fs::create_directories(vault + "/locks/" + unreadable);
  r = Engine({"unlock"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Removed damaged lock file " + empty + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Removed damaged lock file " + forged + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(unreadable), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("Storage Vault unlocked.\n\n")) << r.out;
  EXPECT_TRUE(FileNames(vault + "/locks").empty());
  EXPECT_TRUE(fs::is_directory(vault + "/locks/" + unreadable));
}

// A vault with two snapshots of a small folder: a.bin changes between them.
struct PacksVault : RepairVault {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RepairVault::SetUp());
    src = base + "/src";
    fs::create_directories(src + "/sub");
    WriteFile(src + "/a.bin", RandomBytes(200000, 1));
    WriteFile(src + "/sub/c.txt", "hello\n");
    ASSERT_NO_FATAL_FAILURE(Backup());
    contents.push_back({ReadWhole(src + "/a.bin"), ReadWhole(src + "/sub/c.txt")});
    WriteFile(src + "/a.bin", RandomBytes(150000, 2));
    ASSERT_NO_FATAL_FAILURE(Backup());
    contents.push_back({ReadWhole(src + "/a.bin"), ReadWhole(src + "/sub/c.txt")});
  }

  void Backup() {
    std::set<std::string> before = FileNames(vault + "/snapshots");
    TorvikRun r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    for (const std::string& f : FileNames(vault + "/snapshots")) {
      if (!before.count(f)) snapshots.push_back(f);
    }
  }

  // Restores every snapshot and compares its files with what was backed up.
  void ExpectRestores() {
    for (size_t i = 0; i < snapshots.size(); i++) {
      std::string dst = base + "/restore-" + std::to_string(i);
      TorvikRun r = Engine({"restore", "-RestoreDestPath", dst, "--", snapshots[i]});
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      std::map<std::string, std::string> got;
      for (const auto& e : fs::recursive_directory_iterator(dst)) {
        if (e.is_regular_file()) got[e.path().filename()] = ReadWhole(e.path());
      }
      EXPECT_EQ(got.size(), 2u);
      EXPECT_TRUE(got["a.bin"] == contents[i].first) << "snapshot " << i;
      EXPECT_EQ(got["c.txt"], contents[i].second);
    }
  }

  // The path of a pack whose header lists trees first (trees), or of the largest pack of
  // data. Chosen by what the header says, not by size: a small file's data can land in
  // a pack smaller than the trees'.
  std::string Pack(bool trees) {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    EXPECT_TRUE(repo) << repo.error().Text();
    if (!repo) return "";
    const engine1::crypto::Key key = *(*repo)->Key();
    (*repo)->Close().Ignore();
    std::string best;
    uintmax_t size = 0;
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (!e.is_regular_file()) continue;
      std::string why;
      auto entries = tests::support::PackHeader(key, ReadWhole(e.path()), why);
      if (!entries || entries->empty()) continue;
      const bool holdsTrees = entries->front().type == 1;
      if (holdsTrees != trees) continue;
      if (trees) return e.path();
      if (e.file_size() > size) {
        size = e.file_size();
        best = e.path();
      }
    }
    EXPECT_FALSE(best.empty()) << "no pack of " << (trees ? "trees" : "data");
    return best;
  }

  // Overwrites the last bytes of the file: its header length and the end of the header.
  static void DamageTail(const std::string& path) {
    std::string b = ReadWhole(path);
    for (size_t i = b.size() - 8; i < b.size(); i++) b[i] = static_cast<char>(b[i] ^ 0x5a);
    WriteFile(path, b);
  }

  std::string src;
  std::vector<std::string> snapshots;
  std::vector<std::pair<std::string, std::string>> contents;
};

TEST_F(PacksVault, RebuildIndexReplacesEveryIndexFile) {
  std::set<std::string> old = FileNames(vault + "/index");
  ASSERT_FALSE(old.empty());
  for (const std::string& f : old) fs::remove(vault + "/index/" + f);
  TorvikRun r = Engine({"rebuild-index"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* line : {"Finding data packs...\n", "Finding current indexes...\n", "Saving updated index...\n",
                           "Removing 0 obsolete indexes...\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in " << r.out;
  }
  EXPECT_EQ(FileNames(vault + "/index").size(), 1u);
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());

  // Once more over an index that exists: the one file is superseded and removed.
  std::set<std::string> first = FileNames(vault + "/index");
  r = Engine({"rebuild-index"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Removing 1 obsolete indexes...\n"), std::string::npos) << r.out;
  std::set<std::string> second = FileNames(vault + "/index");
  EXPECT_EQ(second.size(), 1u);
  EXPECT_NE(second, first);
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
}

TEST_F(PacksVault, RebuildIndexWithADamagedPackChangesNothing) {
  std::string pack = Pack(false);
  DamageTail(pack);
  std::set<std::string> before = FileNames(vault + "/index");
  TorvikRun r = Engine({"rebuild-index"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Couldn't index contents of pack <data/" + fs::path(pack).filename().string() + ">: "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("Couldn't index contents of all packs\n")) << r.err;
  EXPECT_EQ(r.out.find("Saving updated index..."), std::string::npos) << r.out;
  EXPECT_EQ(FileNames(vault + "/index"), before);
}

TEST_F(PacksVault, DeepVerifyOfACleanVault) {
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.starts_with("CONTROL INFO CONTROL PROGRESS 0.00||-|1|0|0|0|0|0|0|\n")) << r.out;
  EXPECT_NE(r.out.find("Starting deep verification...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nScan complete.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(PacksVault, DeepVerifyReportsADamagedHeader) {
  std::string pack = fs::path(Pack(false)).filename();
  DamageTail(Pack(false));
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Contents(<pack/" + pack.substr(0, 8) + ">): "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" (skipping)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Scan complete.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "Please contact your support agent for more information.\n");
}

TEST_F(PacksVault, DeepVerifyReportsADamagedTree) {
  std::string path = Pack(true);
  std::string b = ReadWhole(path);
  b[0] = static_cast<char>(b[0] ^ 0x01);  // inside the first tree blob, not the header
  WriteFile(path, b);
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::string pack = fs::path(path).filename().string().substr(0, 8);
  EXPECT_NE(r.err.find("Loading <tree/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("> from <pack/" + pack + ">: "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\nPlease contact your support agent for more information.\n")) << r.err;
  EXPECT_NE(r.out.find("Scan complete.\n"), std::string::npos) << r.out;
}

// What the index promises and the vault no longer holds fails the verification: a pack
// that is gone, and trees that the header of their pack does not list.
TEST_F(PacksVault, DeepVerifyReportsWhatTheIndexPromisesAndThePacksLack) {
  const std::string trees = Pack(true), data = Pack(false);
  const std::string id = fs::path(trees).filename().string().substr(0, 8);
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string line;
  } cases[] = {
      {"a pack that is gone", [&] { fs::remove(trees); },
       "<pack/" + id + "> holds "},
      {"a pack whose header lists other blobs", [&] { fs::copy_file(data, trees, fs::copy_options::overwrite_existing); },
       "> is indexed in <pack/" + id + ">, whose header does not list it\n"},
  };
  const std::string kept = ReadWhole(trees);
  // The verification takes what it cannot read out of the index: each case starts
  // from the index files as the backups left them.
  const fs::path saved = base + "/saved";
  fs::create_directories(vault + "/packindex");
  for (const char* folder : {"index", "packindex"}) {
    fs::create_directories(saved / folder);
    fs::copy(vault + "/" + folder, saved / folder, fs::copy_options::recursive);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    TorvikRun r = Engine({"deepverify"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    if (c.name == std::string("a pack that is gone")) {
      EXPECT_NE(r.err.find(" blobs of the index but is missing from the Storage Vault\n"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.err.ends_with("Please contact your support agent for more information.\n")) << r.err;
    WriteFile(trees, kept);
    for (const char* folder : {"index", "packindex"}) {
      fs::remove_all(vault + "/" + folder);
      fs::copy(saved / folder, vault + "/" + folder, fs::copy_options::recursive);
    }
  }
}

TEST_F(PacksVault, CancelledDeepVerifyIsNoPass) {
  // Slow transfers keep the scan running while the cancel arrives.
  env["QUARN_LIMIT_VAULT_SPEED_BPS"] = "200";
  env["QUARN_TERMINATE"] = "deepverify-cancel";
  tests::support::OutputSeen seen;
  auto run = std::async(std::launch::async, [&] { return Engine({"deepverify"}, "", &seen); });
  // The cancel comes in the scan itself, past the lock and the index.
  ASSERT_TRUE(seen.WaitFor("Starting deep verification...\n"));
  ASSERT_FALSE(FileNames(vault + "/locks").empty());
  EXPECT_FALSE(quarnc::terminator::TerminateOther("deepverify-cancel"));
  TorvikRun r = run.get();
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("Scan complete."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CONTROL OPERATION_CANCELLED\n"), std::string::npos) << r.out;
  EXPECT_TRUE(FileNames(vault + "/locks").empty());
}


// Damage that deep verification finds and the next backup mends.
struct HealVault : tests::support::HistoryVault {};

struct PackDamage {
  const char* name;
  void (*damage)(const std::string& path);
};

struct DamagedPack : HealVault, ::testing::WithParamInterface<PackDamage> {};

TEST_P(DamagedPack, DeepVerifyNamesItAndTheNextBackupMendsEverySnapshot) {
  const std::string pack = Largest("data");
  const std::string id = fs::path(pack).filename().string().substr(0, 8);
  GetParam().damage(pack);

  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Scan complete.\n"), std::string::npos) << r.out;
  // Each damaged or missing blob on a line of its own, with its pack and the files
  // of both snapshots that use it.
  EXPECT_NE(r.err.find("Loading <data/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" from <pack/" + id + ">: "), std::string::npos) << r.err;
  for (const std::string& sn : {snapshots[0], snapshots[1]}) {
    EXPECT_TRUE(std::regex_search(r.err, std::regex("snapshot " + sn.substr(0, 8) + ": [^,)]*/src/big\\.bin")))
        << sn << "\n" << r.err;
  }
  EXPECT_TRUE(r.err.ends_with("Please contact your support agent for more information.\n")) << r.err;
  // A pack on storage holds a blob no other pack has: it stays, out of the index, named
  // among the suspect packs, until the next backup stores that blob again.
  const bool onStorage = std::string(GetParam().name) != "deleted";
  EXPECT_EQ(fs::exists(pack), onStorage);
  EXPECT_EQ(FileNames(vault + "/suspect").contains(fs::path(pack).filename().string()), onStorage);

  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());

  // What is in use is whole again: the pack whose every blob now has a checked copy
  // elsewhere goes (one whose header does not read may hold more, and is the cleanup's).
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(fs::exists(pack), std::string(GetParam().name) == "truncated");
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());

  // An hour on, a prune leaves no damaged pack to be met again, nor a name of one.
  AgePacks();
  r = Engine({"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(pack));
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("(skipping)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("damaged"), std::string::npos) << r.out;
  EXPECT_TRUE(FileNames(vault + "/suspect").empty());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  tests::support::ExpectSoundVaultFiles(vault, Options());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPack,
    ::testing::Values(PackDamage{"deleted", [](const std::string& p) { fs::remove(p); }},
                      PackDamage{"truncated",
                                 [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
                      PackDamage{"flipped", [](const std::string& p) { HealVault::FlipBit(p, fs::file_size(p) / 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a deep verification first: a restore meets the damage, and the next backup
// still reads what it needs.
TEST_F(HealVault, ARestoreThatMeetsDamageTakesItOutOfTheIndex) {
  const std::string pack = Largest("data");
  FlipBit(pack, fs::file_size(pack) / 2);
  TorvikRun r = Engine({"restore", "-RestoreDestPath", base + "/failed", "--", snapshots[1]});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find(fs::path(pack).filename().string().substr(0, 8)), std::string::npos) << r.err;
  // The backup below stores the blob again only because the restore took it out and
  // named its pack: a restore that printed the pack but wrote neither would leave the
  // backup naming the damaged copy (and the older snapshot restoring nothing more).
  EXPECT_NE(r.out.find("Took 1 damaged or missing blobs out of the index"), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(FileNames(vault + "/suspect").contains(fs::path(pack).filename().string())) << r.out << r.err;
  ASSERT_NO_FATAL_FAILURE(Backup());
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
}

// The tree of a folder that only an older snapshot has: no backup reads that folder
// again, so none can store the tree again. The warning says so and names the action
// that ends it, and once that action is taken the vault is whole and silent again.
TEST_F(HealVault, DamageNoBackupCanHealNamesTheActionThatEndsIt) {
  WriteFile(src + "/old/only.txt", tests::support::RandomBytes(2000, 9));
  ASSERT_NO_FATAL_FAILURE(Backup());
  const std::string holder = snapshots.back();
  const size_t held = snapshots.size() - 1;
  fs::remove_all(src + "/old");
  ASSERT_NO_FATAL_FAILURE(Backup());

  // Down the holder's trees to the folder's own, and one bit of its stored copy changed.
  std::string path;
  {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    ASSERT_TRUE(repo) << repo.error().Text();
    ASSERT_FALSE((*repo)->LoadIndex(ctx));
    engine1::RepositoryAccess access(**repo);
    auto sn = engine1::LoadSnapshot(ctx, access, *engine1::ParseID(holder));
    ASSERT_TRUE(sn && (*sn)->Tree);
    // The folder "old" beneath the backed-up "src", wherever the snapshot roots it.
    std::vector<std::pair<engine1::ID, std::string>> todo{{*(*sn)->Tree, ""}};
    engine1::ID tree;
    while (!todo.empty() && path.empty()) {
      auto [id, at] = todo.back();
      todo.pop_back();
      auto t = engine1::LoadTree(ctx, access, id);
      ASSERT_TRUE(t && *t) << at;
      if (!(*t)->Nodes) continue;
      for (const engine1::NodePtr& n : *(*t)->Nodes) {
        if (!n || !n->Subtree) continue;
        const std::string sub = at + "/" + n->Name;
        if (sub.ends_with("/src/old")) {
          tree = *n->Subtree;
          path = sub;
        }
        todo.emplace_back(*n->Subtree, sub);
      }
    }
    ASSERT_FALSE(path.empty());
    auto pb = (*repo)->IndexLookupAny(tree, engine1::TreeBlob);
    ASSERT_TRUE(pb);
    const std::string id = pb->PackID.String();
    FlipBit(vault + "/data/" + id.substr(0, 2) + "/" + id, pb->Offset + pb->Length / 2);
    (*repo)->Close().Ignore();
  }
  const std::string action = path + " in snapshot " + holder.substr(0, 8) +
                             " cannot be restored, and no backup can store its data again: delete snapshot " +
                             holder.substr(0, 8) + ", or remove " + path + " from it.";
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find(action), std::string::npos) << r.err;
  // Nothing promises what no backup can do.
  EXPECT_EQ(r.out.find("The next backup"), std::string::npos) << r.out;

  // A backup does not end it; the warning stays, with its action.
  ASSERT_NO_FATAL_FAILURE(Backup());
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find(action), std::string::npos) << r.err;

  // The action named ends it.
  r = Engine({"remove", "--snapshotid", holder, "--filename", "src/old"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string saved = tests::support::SnapshotID(r.out);
  ASSERT_EQ(saved.size(), 64u) << r.out;
  snapshots[held] = saved;
  contents[held].erase("old/only.txt");
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  AgePacks();
  r = Engine({"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(Backup());
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(FileNames(vault + "/suspect").empty()) << r.out;
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
  tests::support::ExpectSoundVaultFiles(vault, Options());
}

TEST_F(HealVault, ADamagedNewestSnapshotFileIsPassedOverWithAWarning) {
  const std::string newest = snapshots.back();
  const std::string path = vault + "/snapshots/" + newest;
  FlipBit(path, fs::file_size(path) / 2);

  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Snapshot " + newest.substr(0, 8) + " cannot be read: "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("Please contact your support agent for more information.\n")) << r.err;

  std::string warned;
  ASSERT_NO_FATAL_FAILURE(Backup(&warned));
  EXPECT_NE(warned.find("Snapshot " + newest.substr(0, 8) + " cannot be read and was passed over: "),
            std::string::npos)
      << warned;
  snapshots.erase(snapshots.end() - 2);
  contents.erase(contents.end() - 2);
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
}

TEST_F(HealVault, ADamagedIndexFileIsLeftOutAndReplaced) {
  const std::string index = Largest("index");
  const std::string id = fs::path(index).filename().string().substr(0, 8);
  const std::string kept = ReadWhole(index);

  // A backup leaves it out, finds what it listed in the packs' headers, and saves that.
  FlipBit(index, fs::file_size(index) / 2);
  std::string warned;
  ASSERT_NO_FATAL_FAILURE(Backup(&warned));
  EXPECT_NE(warned.find("Index file <index/" + id + "> is damaged and was left out: "), std::string::npos) << warned;
  EXPECT_NE(warned.find("A reindex of the Storage Vault replaces it."), std::string::npos) << warned;
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());

  // The deep verification names it and replaces it.
  TorvikRun r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Index file <index/" + id + "> is damaged: "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(index));
  r = Engine({"deepverify"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_NO_FATAL_FAILURE(ExpectRestores());
}

}  // namespace

