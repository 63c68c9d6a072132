// Pruning a vault must never lose what a snapshot needs, whatever storage call fails.
// The cleanup and remove verbs run in-process over an in-memory vault; every call that
// changes storage, counted in a clean run, is made to fail, to fail after its change
// was made, or to be where the process dies. Afterwards every snapshot restores, the
// index names no missing pack, and a further cleanup succeeds and leaves only needed
// packs. The pack indexes those verbs trust are checked against tree walks too.
//
// QUARN_KEEP_FAULT_VAULTS=DIR keeps every vault after its faulted run in DIR (one folder
// per case, in the local-folder layout) for an independent verifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine1/backend/backend.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/lockmanager.h"
#include "engine1/node.h"
#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "engine1_cmd/tasks/delete/delete.h"
#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "tests/support/clock_driver.h"
#include "tests/support/memory_location.h"

namespace {

namespace fs = std::filesystem;
using engine1::ID;
using engine1::Node;
using engine1::NodePtr;
using engine1::Tree;
using engine1::repository::Repository;
using lib::context::Context;
using tests::support::MemoryLocation;

const Context kBg = Context::Background();
using Files = std::map<std::string, std::string>;  // path in the snapshot -> content

std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string Pseudo(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

bool IsChange(std::string_view op) { return op == "Save" || op == "Remove" || op == "DeleteDirRecursive"; }

// A vault in memory and the engine's options that open it.
struct Vault {
  std::shared_ptr<MemoryLocation> loc = std::make_shared<MemoryLocation>();
  engine1_cmd::config::GlobalOptions global;

  // Every file but the locks is listed as written two hours before the store's now (a
  // file written in "locks/" a moment ago shows that now): no pack is young enough for
  // a cleanup's grace to keep it.
  static int64_t TwoHoursBack(std::string_view path, int64_t stamped) {
    return path.starts_with("locks/") || stamped == 0 ? stamped : stamped - 2 * 3600;
  }

  Vault() {
    loc->clock = lib::clock::Real();
    loc->listTime = TwoHoursBack;
    global.Repo = R"({"DestinationType":1002,"LocalcopyPath":"/memory"})";
    global.Password = "vault key";
    global.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
  }
  std::shared_ptr<Repository> Open() {
    auto r = engine1_cmd::config::OpenRepository(kBg, global);
    EXPECT_TRUE(r) << r.error().Text();
    if (!r) return nullptr;
    EXPECT_EQ((*r)->LoadIndex(kBg), lib::Error());
    return *r;
  }
};

// The plain files of a tree, loaded blob by blob.
void Collect(const Context& ctx, engine1::RepoAccess& access, const ID& tree, const std::string& prefix, Files& out,
             std::string& problem) {
  auto t = engine1::LoadTree(ctx, access, tree);
  if (!t) {
    problem += "tree " + tree.Str() + ": " + t.error().Text() + "\n";
    return;
  }
  for (const NodePtr& n : *(*t)->Nodes) {
    const std::string path = prefix + n->Name;
    if (n->Type == "dir") {
      Collect(ctx, access, *n->Subtree, path + "/", out, problem);
      continue;
    }
    std::string content;
    for (const ID& blob : n->Content.value_or(std::vector<ID>{})) {
      auto b = access.LoadBlob(ctx, engine1::DataBlob, blob);
      if (!b) {
        problem += path + ": " + b.error().Text() + "\n";
        break;
      }
      content.append(b->begin(), b->end());
    }
    out[path] = content;
  }
}

// The packs that a walk of the snapshot's trees needs, from index lookups.
void NeededPacks(Repository& repo, const ID& tree, std::set<ID>& packs, std::string& problem) {
  auto pb = repo.IndexLookupAny(tree, engine1::TreeBlob);
  if (!pb) {
    problem += "tree " + tree.Str() + " not in the index\n";
    return;
  }
  packs.insert(pb->PackID);
  engine1::RepositoryAccess access(repo);
  auto t = engine1::LoadTree(kBg, access, tree);
  if (!t) {
    problem += "tree " + tree.Str() + ": " + t.error().Text() + "\n";
    return;
  }
  for (const NodePtr& n : *(*t)->Nodes) {
    if (n->Type == "dir") {
      NeededPacks(repo, *n->Subtree, packs, problem);
      continue;
    }
    for (const ID& blob : n->Content.value_or(std::vector<ID>{})) {
      auto b = repo.IndexLookupAny(blob, engine1::DataBlob);
      if (!b) problem += n->Name + ": blob not in the index\n";
      else packs.insert(b->PackID);
    }
  }
}

struct SnapshotSpec {
  std::string item;
  int64_t time;
  Files files;
};

// Builds a two-level tree of the files ("dir/name" or "name"), one job per snapshot:
// its own repository object, so that its pack index is the job's own record.
std::string StoreSnapshot(Vault& v, const SnapshotSpec& spec, bool withPackIndex) {
  auto repo = v.Open();
  engine1::RepositoryAccess access(*repo);
  std::map<std::string, std::vector<NodePtr>> dirs;
  std::vector<NodePtr> top;
  auto fileNode = [&](const std::string& name, const std::string& data) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "file";
    n->Mode = 0644;
    n->ModTime = engine1::Time::FromUnix(1600000000, 0);
    n->Content.emplace();
    for (size_t off = 0; off < data.size(); off += 100000) {
      auto id = repo->SaveBlob_UnknownID(kBg, engine1::DataBlob, Bytes(data.substr(off, 100000)), true);
      EXPECT_TRUE(id);
      n->Content->push_back(*id);
    }
    n->Size = data.size();
    return n;
  };
  for (const auto& [path, data] : spec.files) {
    auto slash = path.find('/');
    if (slash == std::string::npos) top.push_back(fileNode(path, data));
    else dirs[path.substr(0, slash)].push_back(fileNode(path.substr(slash + 1), data));
  }
  for (auto& [name, nodes] : dirs) {
    Tree t;
    t.Nodes = nodes;
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "dir";
    n->Mode = 0755;
    n->Subtree = *engine1::SaveTree(kBg, access, t);
    top.push_back(n);
  }
  std::sort(top.begin(), top.end(), [](const NodePtr& a, const NodePtr& b) { return a->Name < b->Name; });
  Tree root;
  root.Nodes = top;
  auto rootID = engine1::SaveTree(kBg, access, root);
  EXPECT_TRUE(rootID);
  EXPECT_EQ(repo->Flush(kBg), lib::Error());
  EXPECT_EQ(repo->SaveIndex(kBg), lib::Error());
  engine1::Snapshot sn;
  sn.Time = lib::json::Time::FromUnix(spec.time, 0);
  sn.Tree = *rootID;
  sn.SourceRef = spec.item;
  sn.Stats.Files = spec.files.size();
  auto id = engine1::SaveSnapshot(kBg, access, sn);
  EXPECT_TRUE(id);
  if (withPackIndex) {
    EXPECT_EQ(repo->GenerateAndSavePackIndex(kBg, *id), lib::Error());
  }
  repo->Close().Ignore();
  return id->String();
}

// The history: an unchanged file, a reused folder, one content in two items; the
// newest snapshot has no pack index yet. The second snapshot keeps the first one's
// folder: that tree lives in a pack of the earlier snapshot, which its pack index must
// still name.
struct History {
  std::vector<SnapshotSpec> specs;
  std::vector<std::string> ids;

  void Build(Vault& v) {
    Repository init(std::make_shared<engine1::backend::Backend>(v.loc),
                    std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>());
    ASSERT_EQ(init.Init(kBg, "vault key"), lib::Error());
    init.Close().Ignore();
    const std::string shared = Pseudo(150000, 7), top = Pseudo(1000, 8);
    specs = {
        {"item-A", 1700000000, {{"dir/a.bin", Pseudo(120000, 1)}, {"dir/shared.bin", shared}, {"top.txt", top}}},
        {"item-A", 1700000500,
         {{"dir/a.bin", Pseudo(120000, 1)}, {"dir/shared.bin", shared}, {"top.txt", Pseudo(1000, 9)}}},
        {"item-A", 1700001000, {{"dir/a.bin", Pseudo(120000, 2)}, {"dir/shared.bin", shared}, {"top.txt", top}}},
        {"item-B", 1700002000, {{"copy/shared.bin", shared}, {"b.bin", Pseudo(90000, 3)}}},
        {"item-A", 1700003000, {{"dir/a.bin", Pseudo(120000, 2)}, {"dir/shared.bin", shared}, {"top.txt", top}}},
    };
    for (size_t i = 0; i < specs.size(); i++) ids.push_back(StoreSnapshot(v, specs[i], i + 1 < specs.size()));
  }
};

// Runs fn with a fake clock on its context, moved on whenever fn waits on it, so that
// lock waits and removal retries take no real time.
void Fast(const std::function<void(const Context&)>& fn) {
  auto clock = std::make_shared<lib::clock::FakeClock>(lib::clock::Real()->Now());
  Context ctx = lib::context::WithClock(kBg, clock);
  tests::support::DriveUntilDone(*clock, {[&] { fn(ctx); }});
}

struct FaultTable : ::testing::Test {
  void SetUp() override {
    // Locks of a verb that an earlier test left listed would be this test's locks too.
    ASSERT_TRUE(engine1::ProcessLockManager().Locks().empty());
    engine1_cmd::config::SetBackendOpener(
        [this](const Context&, const std::string&, const libquarn::storage::common::AccessLimitations&)
            -> lib::Result<std::shared_ptr<engine1::Backend>> {
          return std::shared_ptr<engine1::Backend>(std::make_shared<engine1::backend::Backend>(vault.loc));
        });
    history.Build(vault);
    for (const auto& p : vault.loc->Paths()) base[p] = vault.loc->Get(p);
  }
  void TearDown() override { engine1_cmd::config::SetBackendOpener(nullptr); }

  void Reset() {
    vault.loc->fail = nullptr;
    vault.loc->failAfter = nullptr;
    for (const auto& p : vault.loc->Paths()) vault.loc->Remove(kBg, p).Ignore();
    for (const auto& [p, d] : base) vault.loc->Put(p, d);
  }
  // The end of the engine process that ran a verb: its final release removes every lock
  // the verb could not release (the verb's own removal failed, or the process died at
  // it: then the next process clears the file as expired), and nothing stays listed in
  // the process's lock manager, which the next verb of this test process shares.
  void EndProcess(const std::string& what) {
    EXPECT_EQ(engine1_cmd::config::UnlockAll(kBg), lib::Error()) << what;
    EXPECT_TRUE(engine1::ProcessLockManager().Locks().empty()) << what;
    for (const auto& p : vault.loc->Paths()) {
      if (p.rfind("locks/", 0) == 0) vault.loc->Remove(kBg, p).Ignore();
    }
  }

  lib::Error Cleanup(const engine1_cmd::tasks::cleanup::CmdCleanupConfiguration& req) {
    lib::Error err;
    Fast([&](const Context& ctx) {
      engine1_cmd::tasks::cleanup::CmdCleanup cmd(&vault.global);
      err = cmd.Run(ctx, req);
    });
    return err;
  }
  lib::Error Remove(const std::string& snapshot, const std::string& path) {
    lib::Error err;
    Fast([&](const Context& ctx) {
      auto made = engine1_cmd::tasks::del::NewCmdDelete(&vault.global, {"--snapshotid", snapshot, "--filename", path});
      ASSERT_TRUE(made);
      err = made->command->Execute(ctx, made->args);
    });
    return err;
  }

  // Every snapshot on storage restores as one of the states allowed for its time; the
  // required times are all there; the index names only packs on storage. Returns the
  // packs that a walk of the snapshots needs.
  std::set<ID> Verify(const std::map<int64_t, std::vector<Files>>& allowed, const std::set<int64_t>& required,
                      const std::string& what) {
    auto repo = vault.Open();
    std::set<ID> needed;
    if (!repo) return needed;
    engine1::RepositoryAccess access(*repo);
    std::set<ID> onStorage;
    EXPECT_EQ(repo->List(kBg, engine1::DataFile, [&](const ID& id) -> lib::Error {
      onStorage.insert(id);
      return {};
    }), lib::Error());
    EXPECT_EQ(repo->MasterIndex().Each(kBg, [&](const Context&, const engine1::PackedBlob& pb) -> lib::Error {
      EXPECT_TRUE(onStorage.contains(pb.PackID)) << what << ": index names missing pack " << pb.PackID.Str();
      return {};
    }), lib::Error());
    auto snaps = engine1::LoadAllSnapshots(kBg, access);
    EXPECT_TRUE(snaps) << what;
    std::set<int64_t> seen;
    for (const auto& sn : snaps.value_or(std::vector<engine1::SnapshotPtr>{})) {
      const int64_t t = sn->Time.Unix();
      seen.insert(t);
      Files got;
      std::string problem;
      Collect(kBg, access, *sn->Tree, "", got, problem);
      EXPECT_EQ(problem, "") << what << ": snapshot at " << t;
      auto it = allowed.find(t);
      if (it == allowed.end()) {
        ADD_FAILURE() << what << ": unexpected snapshot at " << t;
        continue;
      }
      EXPECT_NE(std::find(it->second.begin(), it->second.end(), got), it->second.end())
          << what << ": snapshot at " << t << " does not restore as it should";
      NeededPacks(*repo, *sn->Tree, needed, problem);
      EXPECT_EQ(problem, "") << what;
    }
    for (int64_t t : required) EXPECT_TRUE(seen.contains(t)) << what << ": snapshot at " << t << " lost";
    repo->Close().Ignore();
    return needed;
  }

  // After a second cleanup, only the packs that the snapshots need are left.
  void VerifyAfterSecondCleanup(const std::map<int64_t, std::vector<Files>>& allowed,
                                const std::set<int64_t>& required, const std::string& what) {
    Verify(allowed, required, what);
    engine1_cmd::tasks::cleanup::CmdCleanupConfiguration again;
    again.ReallyDelete = true;
    EXPECT_EQ(Cleanup(again), lib::Error()) << what << ": second cleanup";
    std::set<ID> needed = Verify(allowed, required, what + ", after a second cleanup");
    auto repo = vault.Open();
    EXPECT_EQ(repo->List(kBg, engine1::DataFile, [&](const ID& id) -> lib::Error {
      EXPECT_TRUE(needed.contains(id)) << what << ": unreferenced pack " << id.Str() << " left";
      return {};
    }), lib::Error());
    repo->Close().Ignore();
  }

  void Keep(const std::string& name) {
    const char* dir = std::getenv("QUARN_KEEP_FAULT_VAULTS");
    if (!dir || !*dir) return;
    for (const auto& p : vault.loc->Paths()) {
      fs::path out = fs::path(dir) / name / p;
      fs::create_directories(out.parent_path());
      std::ofstream(out, std::ios::binary) << vault.loc->Get(p);
    }
  }

  // The changing calls of a clean run of job.
  int CountChanges(const std::function<lib::Error()>& job) {
    Reset();
    int n = 0;
    vault.loc->fail = [&](std::string_view op, std::string_view) -> lib::Error {
      if (IsChange(op)) n++;
      return {};
    };
    EXPECT_EQ(job(), lib::Error());
    vault.loc->fail = nullptr;
    return n;
  }

  enum class Mode { kFails, kAppliedThenFails, kDies };

  void RunTable(const std::string& verb, const std::function<lib::Error()>& job,
                const std::map<int64_t, std::vector<Files>>& allowed, const std::set<int64_t>& required) {
    const int calls = CountChanges(job);
    ASSERT_GT(calls, 5) << verb;
    RecordProperty("changing_calls", calls);
    std::cout << verb << ": " << calls << " changing calls, each in three ways\n";
    for (int at = 1; at <= calls; at++) {
      for (Mode mode : {Mode::kFails, Mode::kAppliedThenFails, Mode::kDies}) {
        const std::string what = verb + " call " + std::to_string(at) + "/" + std::to_string(calls) +
                                 (mode == Mode::kFails ? " fails" : mode == Mode::kAppliedThenFails ? " applied, fails" : " dies");
        Reset();
        int n = 0;
        bool dead = false;
        const lib::Error injected = lib::errors::New("injected fault");
        vault.loc->fail = [&](std::string_view op, std::string_view) -> lib::Error {
          if (dead) return injected;
          if (!IsChange(op) || ++n != at) return {};
          if (mode == Mode::kDies) dead = true;
          return mode == Mode::kAppliedThenFails ? lib::Error() : injected;
        };
        vault.loc->failAfter = [&](std::string_view, std::string_view) -> lib::Error {
          return mode == Mode::kAppliedThenFails && n == at ? injected : lib::Error();
        };
        job().Ignore();
        vault.loc->fail = nullptr;
        vault.loc->failAfter = nullptr;
        EndProcess(what);
        Keep(verb + "-" + std::to_string(at) + "-" + std::to_string(static_cast<int>(mode)));
        VerifyAfterSecondCleanup(allowed, required, what);
        if (HasFailure()) return;
      }
    }
  }

  Vault vault;
  History history;
  std::map<std::string, std::string> base;
};

std::map<int64_t, std::vector<Files>> AsAllowed(const History& h) {
  std::map<int64_t, std::vector<Files>> out;
  for (const auto& s : h.specs) out[s.time].push_back(s.files);
  return out;
}

TEST_F(FaultTable, PackIndexesHoldEveryPackTheirTreesNeed) {
  auto repo = vault.Open();
  engine1::RepositoryAccess access(*repo);
  int visited = 0;
  ASSERT_EQ(repo->List(kBg, engine1::PackIndexFile, [&](const ID& file) -> lib::Error {
    auto plain = access.LoadAndDecrypt(kBg, engine1::PackIndexFile, file);
    EXPECT_TRUE(plain);
    auto pi = engine1::packindex::Decode(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    EXPECT_TRUE(pi && pi->ReferencedPacks);
    auto sn = engine1::LoadSnapshot(kBg, access, pi->ThisSnapshot);
    EXPECT_TRUE(sn);
    std::set<ID> needed;
    std::string problem;
    NeededPacks(*repo, *(*sn)->Tree, needed, problem);
    EXPECT_EQ(problem, "");
    for (const ID& p : needed) {
      EXPECT_TRUE(pi->ReferencedPacks->contains(p.String()))
          << "pack index of " << pi->ThisSnapshot.Str() << " lacks pack " << p.Str();
    }
    visited++;
    return {};
  }), lib::Error());
  EXPECT_EQ(visited, static_cast<int>(history.ids.size()) - 1);
  repo->Close().Ignore();

  // Only the newest snapshot kept: it still restores, and the vault holds only its packs.
  engine1_cmd::tasks::cleanup::CmdCleanupConfiguration req;
  req.ReallyDelete = true;
  req.DeleteSnapshots.assign(history.ids.begin(), history.ids.end() - 1);
  ASSERT_EQ(Cleanup(req), lib::Error());
  const SnapshotSpec& newest = history.specs.back();
  std::set<ID> needed = Verify({{newest.time, {newest.files}}}, {newest.time}, "all but the newest deleted");
  repo = vault.Open();
  std::set<ID> left;
  ASSERT_EQ(repo->List(kBg, engine1::DataFile, [&](const ID& id) -> lib::Error {
    left.insert(id);
    return {};
  }), lib::Error());
  EXPECT_EQ(left, needed);
  repo->Close().Ignore();
}

// A cleanup deleting the two oldest snapshots (the second shares its folder with the
// first, so only both free it), and the times of the snapshots that must stay.
std::pair<engine1_cmd::tasks::cleanup::CmdCleanupConfiguration, std::set<int64_t>> DeleteTheTwoOldest(
    const History& history) {
  engine1_cmd::tasks::cleanup::CmdCleanupConfiguration req;
  req.ReallyDelete = true;
  req.ErrorIfLocked = true;
  req.DeleteSnapshots = {history.ids[0], history.ids[1]};
  std::set<int64_t> required;
  for (size_t i = 2; i < history.specs.size(); i++) required.insert(history.specs[i].time);
  return {req, required};
}

TEST_F(FaultTable, CleanupSurvivesEveryFailingCall) {
  auto [req, required] = DeleteTheTwoOldest(history);
  RunTable("cleanup", [&] { return Cleanup(req); }, AsAllowed(history), required);
}

// Every change a cleanup makes to the vault, beyond its own lock file, is made under
// the process's exclusive lock: a change without it is refused on the spot, so that a
// cleanup under a shared lock shows before its first deletion, not after it.
TEST_F(FaultTable, CleanupChangesTheVaultOnlyUnderAnExclusiveLock) {
  std::vector<std::string> unlocked;
  int changes = 0;
  vault.loc->fail = [&](std::string_view op, std::string_view path) -> lib::Error {
    if (!IsChange(op) || path.starts_with("locks/")) return {};
    changes++;
    auto locks = engine1::ProcessLockManager().Locks();
    const bool exclusive = !locks.empty() && std::all_of(locks.begin(), locks.end(), [](const auto& l) {
      return l->Info.Exclusive;
    });
    if (exclusive) return {};
    unlocked.push_back(std::string(op) + " " + std::string(path));
    return lib::errors::New("changed without the exclusive lock");
  };
  engine1_cmd::tasks::cleanup::CmdCleanupConfiguration req;
  req.ReallyDelete = true;
  req.DeleteSnapshots = {history.ids[0], history.ids[1]};
  lib::Error err = Cleanup(req);
  vault.loc->fail = nullptr;
  EXPECT_EQ(unlocked, std::vector<std::string>{});
  EXPECT_EQ(err, lib::Error());
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(engine1::ProcessLockManager().Locks().empty());
}

// A store that lists no time for its packs (an FTP server without exact times) cannot
// tell a pack a backup wrote a moment ago from an old one: a pack without a listed time
// is kept as a young one. Listed as written two hours ago, the same packs go; every
// snapshot that stays restores.
TEST_F(FaultTable, APackWithoutAListedTimeIsNeverPrunedForWantOfATime) {
  auto [req, required] = DeleteTheTwoOldest(history);
  const auto packs = [&] {
    std::set<std::string> out;
    for (const auto& p : vault.loc->Paths()) {
      if (p.starts_with("data/")) out.insert(p);
    }
    return out;
  };
  const std::set<std::string> before = packs();

  // No time listed for anything: the two snapshots go, every pack stays.
  vault.loc->listTime = [](std::string_view, int64_t) -> int64_t { return 0; };
  ASSERT_EQ(Cleanup(req), lib::Error());
  EndProcess("untimed");
  EXPECT_EQ(packs(), before) << "a pack was pruned for want of a time";
  std::set<ID> needed = Verify(AsAllowed(history), required, "untimed");
  EXPECT_LT(needed.size(), before.size()) << "the deleted snapshots had packs of their own";

  // Listed as written two hours ago: a prune removes what nothing needs.
  vault.loc->listTime = Vault::TwoHoursBack;
  req.DeleteSnapshots.clear();
  ASSERT_EQ(Cleanup(req), lib::Error());
  EndProcess("timed");
  const std::set<std::string> after = packs();
  EXPECT_LT(after.size(), before.size());
  EXPECT_EQ(Verify(AsAllowed(history), required, "timed"), needed);
  std::set<std::string> neededNames;
  for (const ID& id : needed) neededNames.insert("data/" + id.String().substr(0, 2) + "/" + id.String());
  EXPECT_EQ(after, neededNames);
}

TEST_F(FaultTable, RemoveSurvivesEveryFailingCall) {
  auto allowed = AsAllowed(history);
  // The oldest snapshot's content of dir/a.bin is its own, and so are its trees: they
  // are pruned once the changed trees stand.
  Files reduced = history.specs[0].files;
  reduced.erase("dir/a.bin");
  allowed[history.specs[0].time].push_back(reduced);
  std::set<int64_t> required;
  for (const auto& s : history.specs) required.insert(s.time);
  RunTable("remove", [&] { return Remove(history.ids[0], "dir/a.bin"); }, allowed, required);
}

}  // namespace
