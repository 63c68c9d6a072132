// "deepverify": reads every pack once and checks every blob the index places in it as a
// restore would (its length, its authentication, its content hash), reads every index
// and snapshot file, and walks every snapshot's trees, so that each damaged or missing
// blob is named with its pack and with the snapshots and files that use it. A damaged
// pack is then healed in steps that each leave what the next run can finish: it is
// named in the record of suspect packs, what still reads of it is written into new
// packs that are read back, an index without it is stored, and it is removed only once
// every blob it holds has such a checked copy. What only it held stays in it, out of
// the index, until the next backup of a file with that content stores it again (as
// blobs are addressed by their content, that one copy mends every snapshot that uses
// it); a suspect pack that reads whole again has its blobs indexed again, and so has
// any blob of a whole pack that no index holds.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "engine1/chunker/chunker.h"
#include "engine1/crypto/crypto.h"
#include "engine1/filter/filter.h"
#include "engine1/multiloader/multiloader.h"
#include "engine1/pack/pack.h"
#include "engine1/packindex/packindex.h"
#include "engine1/progress.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/held_bytes.h"
#include "engine1/repository/repository.h"
#include "engine1/repository/suspect.h"
#include "engine1/snapshot.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/storage/common/common.h"
#include "quarn_testhooks.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::repair {

namespace control = lib::lineproto::control;

using engine1::BlobHandle;
using engine1::ID;
using engine1::repository::Repository;
using lib::context::Context;
using lib::fmt::Sprintf;
using quarnc::sz::Tr;

namespace {

void Out(const std::string& line) { engine1::filter::WriteWhole(1, line + "\n"); }
void Err(const std::string& line) { engine1::filter::WriteWhole(2, line + "\n"); }

// Tree loaders of the snapshot walk.
constexpr int kTreeLoaders = 16;
// Uses of one blob named on its line; the rest are counted.
constexpr size_t kUsesShown = 8;

const char* Kind(engine1::BlobType t) { return t == engine1::TreeBlob ? "tree" : "data"; }

// The hash of a sealed blob's plaintext, taken as it is opened: a blob's plaintext may
// be far larger than its sealed form and is never needed whole here. A data blob that
// opens to more than the chunker ever cuts is refused, as a restore refuses it.
lib::Result<ID> Checksum(Repository& repo, engine1::BlobType t, std::vector<uint8_t> sealed) {
  const size_t limit = t == engine1::DataBlob ? engine1::chunker::kMaxSize : engine1::crypto::kNoLimit;
  return repo.PlaintextHash(std::move(sealed), limit);
}

// One entry of the index in one pack.
struct Entry {
  ID blob;
  engine1::BlobType type = engine1::DataBlob;
  uint64_t offset = 0, length = 0;
  auto operator<=>(const Entry&) const = default;
};

// A copy that the index places in a pack and that cannot be read there.
struct Bad {
  ID pack;
  Entry at;
  std::string why;
};

// What the walk keeps of a tree: its sub-trees, and whether it names a blob that is
// damaged or missing itself.
struct TreeSeen {
  std::vector<ID> subtrees;
  bool hit = false;
};

std::string UsesText(const std::vector<Use>& uses) {
  if (uses.empty()) return "";
  std::string s = " (used by ";
  for (size_t i = 0; i < uses.size() && i < kUsesShown; i++) {
    if (i) s += ", ";
    s += Sprintf("snapshot %s: %s", uses[i].snapshot.Str(), uses[i].path.empty() ? "/" : uses[i].path);
  }
  if (uses.size() > kUsesShown) s += Sprintf(" and %d more", uses.size() - kUsesShown);
  return s + ")";
}

// A blob that no pack holds whole any more comes back only with a backup that meets
// its content: the next backup of a Protected Item, whose newest snapshot is the
// parent it starts from. A blob only older snapshots use is in no file that backup
// reads, and no backup can end the warning: the user can, by deleting the snapshot
// or removing what uses it from it, and each such use is named with that action.
// Whether some use is one the next backup can heal.
bool NameActions(const std::vector<engine1::SnapshotPtr>& snapshots, const std::vector<Use>& uses) {
  std::map<std::pair<std::string, std::string>, std::pair<int64_t, ID>> newest;  // of each item and host
  for (const auto& sn : snapshots) {
    if (!sn->ID()) continue;
    auto& n = newest[{sn->SourceRef, sn->Hostname}];
    if (n.second.IsNull() || sn->Time.Unix() > n.first) n = {sn->Time.Unix(), *sn->ID()};
  }
  std::map<ID, const engine1::Snapshot*> byID;
  for (const auto& sn : snapshots) {
    if (sn->ID()) byID[*sn->ID()] = sn.get();
  }
  bool next = false;
  for (const Use& u : uses) {
    auto it = byID.find(u.snapshot);
    if (it != byID.end() && newest[{it->second->SourceRef, it->second->Hostname}].second == u.snapshot) next = true;
  }
  if (next) return true;
  std::set<std::pair<ID, std::string>> named;
  for (const Use& u : uses) {
    if (named.size() >= kUsesShown || !named.emplace(u.snapshot, u.path).second) continue;
    if (u.path.empty()) {
      Err(Sprintf(Tr("Snapshot %s cannot be restored, and no backup can store its data again: delete snapshot %s."),
                  u.snapshot.Str(), u.snapshot.Str()));
    } else {
      Err(Sprintf(
          Tr("%s in snapshot %s cannot be restored, and no backup can store its data again: delete snapshot %s, or remove %s from it."),
                  u.path, u.snapshot.Str(), u.snapshot.Str(), u.path));
    }
  }
  return false;
}

// In test builds, QUARN_TEST_HEAL_STOP=N holds the heal at the end of its step N (1 the
// record, 2 the new copies read back, 3 the index stored, 4 the index files it replaced
// removed, 5 the damaged packs removed), said on standard output, until the process is
// killed there: the test of a heal killed at each step.
void HeldForTest(int step) {
#if QUARN_TEST_HOOKS
  static const int at = [] {
    const char* v = std::getenv("QUARN_TEST_HEAL_STOP");
    return v ? std::atoi(v) : 0;
  }();
  if (at != step) return;
  Out(Sprintf("Heal held at step %d", step));
  for (;;) ::pause();
#else
  (void)step;
#endif
}

// What the scan found, for the heal.
struct HealInput {
  const std::set<ID>& damaged;     // packs on storage that are not whole
  const std::set<ID>& suspects;    // named in the record when the run began
  const std::set<ID>& soundAgain;  // suspect packs that read whole
  const std::map<ID, std::vector<Entry>>& indexed;
  const std::map<ID, std::vector<engine1::Blob>>& headers;
  const std::vector<Bad>& bad;
  const std::vector<ID>& damagedIndexes;
  std::set<ID>& checked;  // packs read whole; the new packs join once read back
  const std::map<ID, int64_t>& listed;
  size_t reindexed;
  size_t strays;  // blobs of whole packs that no index held, indexed again by the scan
};

// What a pack holds: the index's entries in it and the blobs of its header.
std::vector<Entry> HeldIn(const HealInput& in, const ID& pack) {
  std::vector<Entry> held;
  if (auto it = in.indexed.find(pack); it != in.indexed.end()) held = it->second;
  if (auto it = in.headers.find(pack); it != in.headers.end()) {
    for (const engine1::Blob& b : it->second) held.push_back(Entry{b.ID, b.Type, b.Offset, b.Length});
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return held;
}

// The heal of the damaged packs, in steps that each leave what the next run finishes:
// the record of suspect packs first; then new copies of what still reads and has no
// checked copy elsewhere, read back once stored; then one index without the damaged
// packs' copies (and with the blobs of suspect packs that read whole again); and only
// then the removal of a damaged pack, when every blob it holds has a checked copy in
// another pack. A pack that keeps a blob no other pack has stays, out of the index and
// in the record, and no backup deduplicates against it.
void HealDamagedPacks(const Context& ctx, Repository& repo, HealInput& in, std::atomic<bool>& failed) {
  std::set<std::tuple<ID, ID, uint64_t>> badAt;
  for (const Bad& b : in.bad) badAt.emplace(b.pack, b.at.blob, b.at.offset);
  auto covered = [&](const BlobHandle& h, const ID& pack) {
    auto all = repo.IndexLookupAll(h.ID, h.Type);
    if (!all) return false;
    return std::any_of(all->begin(), all->end(),
                       [&](const engine1::PackedBlob& pb) { return pb.PackID != pack && in.checked.contains(pb.PackID); });
  };

  std::set<ID> healing;
  for (const ID& pack : in.damaged) {
    if (!in.suspects.contains(pack)) {
      size_t n = 0;
      for (const Bad& b : in.bad) n += b.pack == pack;
      const std::string why = n ? Sprintf("%d blobs failed their check", n)
                                : std::string("its name is not the SHA-256 of its contents");
      // No copy is made and nothing removed before the record holds the pack: the next
      // run finds the damage again. Its damaged copies still leave the index, so that no
      // backup takes them as stored.
      if (Error e = engine1::repository::MarkSuspect(ctx, repo, pack, why)) {
        Err(Sprintf("Couldn't name <pack/%s> among the suspect packs: %s. Only its damaged blobs leave the index.",
                    pack.Str(), e.Text()));
        failed = true;
        continue;
      }
    }
    healing.insert(pack);
  }
  HeldForTest(1);

  size_t copied = 0;
  std::set<ID> copiedFrom;
  std::set<BlobHandle> copiedNow;
  Error rewriteErr;
  for (const ID& pack : healing) {
    std::vector<Entry> wanted;
    for (const Entry& en : HeldIn(in, pack)) {
      const BlobHandle h{en.blob, en.type};
      if (badAt.contains({pack, en.blob, en.offset}) || copiedNow.contains(h) || covered(h, pack)) continue;
      wanted.push_back(en);
    }
    if (wanted.empty()) continue;
    auto data = repo.Backend().LoadFull(ctx, engine1::Handle{engine1::DataFile, pack.String()});
    if (!data) {
      rewriteErr = data.error();
      break;
    }
    for (const Entry& en : wanted) {
      if (en.offset > data->size() || en.length > data->size() - en.offset) continue;
      std::vector<uint8_t> sealed(data->begin() + static_cast<ptrdiff_t>(en.offset),
                                  data->begin() + static_cast<ptrdiff_t>(en.offset + en.length));
      auto sum = Checksum(repo, en.type, sealed);
      if (!sum || *sum != en.blob) continue;
      rewriteErr = repo.SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(ctx, en.type, sealed, en.blob);
      if (rewriteErr) break;
      copied++;
      copiedNow.insert(BlobHandle{en.blob, en.type});
      copiedFrom.insert(pack);
    }
    if (rewriteErr) break;
  }
  if (!rewriteErr) rewriteErr = repo.Flush(ctx);
  // A copy counts once the store gives back the bytes its pack is named by.
  if (!rewriteErr) {
    for (const ID& fresh : repo.NewPacksThisJob()) {
      if (in.checked.contains(fresh)) continue;
      auto back = repo.ListCheckedPack(ctx, fresh);
      if (!back) {
        rewriteErr = lib::errors::Wrap(back.error(), Sprintf("Reading back <pack/%s>", fresh.Str()));
        break;
      }
      in.checked.insert(fresh);
    }
  }
  if (rewriteErr) {
    // The damaged packs stay, and so do their readable copies.
    Err(Sprintf(Tr("Couldn't rewrite the readable blobs of the damaged packs: %s"), rewriteErr.Text()));
    failed = true;
  } else if (copied > 0) {
    Out(Sprintf(Tr("Rewrote %d readable blobs of %d damaged packs into new packs."), copied, copiedFrom.size()));
  }
  HeldForTest(2);

  // Every damaged copy leaves the index, and every copy in a damaged pack that has a
  // checked one elsewhere; one that has none yet stays where it reads.
  std::vector<engine1::PackedBlob> leaving;
  for (const Bad& b : in.bad) {
    leaving.push_back(engine1::PackedBlob{.PackID = b.pack, .ID = b.at.blob, .Length = b.at.length,
                                          .Offset = b.at.offset, .Type = b.at.type});
  }
  const size_t damagedCopies = leaving.size();
  for (const ID& pack : healing) {
    auto it = in.indexed.find(pack);
    if (it == in.indexed.end()) continue;
    for (const Entry& en : it->second) {
      if (badAt.contains({pack, en.blob, en.offset}) || !covered(BlobHandle{en.blob, en.type}, pack)) continue;
      leaving.push_back(engine1::PackedBlob{.PackID = pack, .ID = en.blob, .Length = en.length, .Offset = en.offset,
                                            .Type = en.type});
    }
  }
  // A suspect pack that reads whole was never damaged (or a lie has passed): what the
  // heal took of it out of the index comes back.
  size_t back = 0;
  for (const ID& pack : in.soundAgain) {
    std::set<std::tuple<ID, engine1::BlobType, uint64_t>> there;
    if (auto it = in.indexed.find(pack); it != in.indexed.end()) {
      for (const Entry& en : it->second) there.emplace(en.blob, en.type, en.offset);
    }
    std::vector<engine1::PackedBlob> add;
    if (auto it = in.headers.find(pack); it != in.headers.end()) {
      for (const engine1::Blob& b : it->second) {
        if (!there.contains({b.ID, b.Type, b.Offset})) add.push_back(engine1::PackedBlob::Of(pack, b));
      }
    }
    if (!add.empty()) {
      if (Error e = repo.MasterIndex().StoreMany(add)) {
        Err(Sprintf("Couldn't index <pack/%s> again: %s", pack.Str(), e.Text()));
        failed = true;
        continue;
      }
      back += add.size();
    }
    Out(Sprintf("<pack/%s> reads whole again: the blobs it holds are indexed again.", pack.Str()));
  }

  if (in.reindexed > 0) Out(Sprintf(Tr("Indexed %d data packs that no index file listed."), in.reindexed));
  if (in.strays > 0) {
    Out(Sprintf("Indexed again %d blobs that no index held, from the packs that hold them whole.", in.strays));
  }
  bool indexStored = true;
  if (!leaving.empty() || !in.damagedIndexes.empty() || copied > 0 || in.reindexed > 0 || back > 0 ||
      in.strays > 0) {
    if (damagedCopies > 0) Out(Sprintf(Tr("Taking %d damaged or missing blobs out of the index..."), damagedCopies));
    Out(Tr("Saving updated index..."));
    auto superseded = repo.TakeOutOfIndex(ctx, leaving);
    if (!superseded) {
      Err(Sprintf(Tr("Couldn't take the damaged blobs out of the index: %s"), superseded.error().Text()));
      failed = true;
      indexStored = false;
    } else {
      HeldForTest(3);
      // This run holds the exclusive lock: the files replaced go.
      std::vector<ID> replaced = *superseded;
      replaced.insert(replaced.end(), in.damagedIndexes.begin(), in.damagedIndexes.end());
      for (const ID& old : replaced) {
        if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::IndexFile, old.String()})) {
          Err(Sprintf("Delete <index/%s>: %s", old.Str(), re.Text()));
        }
      }
      HeldForTest(4);
    }
  }
  if (!indexStored) return;

  // A damaged pack goes only when it holds nothing that lacks a checked copy elsewhere,
  // and its name leaves the record after it. One whose header does not read may hold
  // more than the index knows: it stays for the cleanup, which removes it once no
  // snapshot needs it.
  for (const ID& pack : healing) {
    size_t lacking = 0;
    for (const Entry& en : HeldIn(in, pack)) lacking += !covered(BlobHandle{en.blob, en.type}, pack);
    if (lacking > 0 || !in.headers.contains(pack)) {
      Out(Sprintf("<pack/%s> is damaged and stays, out of the index, until every blob it holds has a checked copy "
                  "in another pack (%d have none yet).",
                  pack.Str(), lacking));
      continue;
    }
    if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::DataFile, pack.String()})) {
      Err(Sprintf("Delete <data/%s>: %s", pack.Str(), re.Text()));
      failed = true;
      continue;
    }
    Out(Sprintf("Removed the damaged <pack/%s>: every blob it holds has a checked copy in another pack.", pack.Str()));
    HeldForTest(5);
    if (Error ce = engine1::repository::ClearSuspect(ctx, repo, pack)) {
      Err(Sprintf("Couldn't take <pack/%s> out of the suspect packs: %s", pack.Str(), ce.Text()));
    }
  }
  // Names of packs that read whole again, or that are gone, leave the record.
  for (const ID& pack : in.suspects) {
    if (!in.soundAgain.contains(pack) && in.listed.contains(pack)) continue;
    if (Error ce = engine1::repository::ClearSuspect(ctx, repo, pack)) {
      Err(Sprintf("Couldn't take <pack/%s> out of the suspect packs: %s", pack.Str(), ce.Text()));
    }
  }
}

}  // namespace

void NameUses(const Context& ctx, const ID& snapshot, const ID& root,
              const std::function<lib::Result<engine1::TreePtr>(const ID&)>& load,
              const std::function<bool(const BlobHandle&)>& named, const std::function<bool(const ID&)>& leads,
              Uses& uses) {
  // What is still to do, the next step last: a folder to visit, or a use to note. A
  // folder's steps are noted as its tree is read and the tree let go at once, so that a
  // deep chain of trees at the entry bound holds one of them, not the whole chain.
  struct Step {
    BlobHandle blob;  // the tree to visit, or the blob used
    std::string path;
    enum { Visit, Used, UsedOnce } kind = Visit;
  };
  std::vector<Step> todo{Step{BlobHandle{root, engine1::TreeBlob}, "", Step::Visit}};
  std::vector<Step> steps;
  while (!todo.empty() && !ctx.Done()) {
    Step s = std::move(todo.back());
    todo.pop_back();
    if (s.kind != Step::Visit) {
      auto& u = uses[s.blob];
      // A file's content names a blob once for each of its chunks that hold it.
      if (s.kind == Step::Used || u.empty() || u.back().snapshot != snapshot || u.back().path != s.path) {
        u.push_back(Use{snapshot, std::move(s.path)});
      }
      continue;
    }
    steps.clear();
    {
      auto t = load(s.blob.ID);
      if (!t || !*t || !(*t)->Nodes) continue;
      for (const engine1::NodePtr& n : *(*t)->Nodes) {
        if (!n) continue;
        const std::string path = s.path + "/" + n->Name;
        if (n->Subtree) {
          BlobHandle h{*n->Subtree, engine1::TreeBlob};
          if (named(h)) {
            steps.push_back(Step{h, path, Step::Used});
          } else if (leads(*n->Subtree)) {
            steps.push_back(Step{h, path, Step::Visit});
          }
        }
        if (n->Content) {
          for (const ID& c : *n->Content) {
            BlobHandle h{c, engine1::DataBlob};
            if (named(h)) steps.push_back(Step{h, path, Step::UsedOnce});
          }
        }
      }
    }
    // Taken in the order of the tree's entries: the first entry's step is done first.
    std::move(steps.rbegin(), steps.rend(), std::back_inserter(todo));
  }
}

namespace {

// Reads every pack index and names each that cannot be read; then every snapshot's pack
// index that is damaged, missing, or names a pack that is not there or that no index
// holds is made again from the snapshot's trees (nothing is stored for a snapshot whose
// trees need a blob that no index holds). Whether a pack index was damaged.
lib::Result<bool> CheckPackIndexes(const Context& ctx, Repository& repo,
                                   const std::vector<engine1::SnapshotPtr>& snapshots,
                                   const std::function<bool(const ID& pack)>& held) {
  bool damaged = false;
  if (Error e = repo.List(ctx, engine1::PackIndexFile, [&](const ID& file) -> Error {
        auto plain = repo.LoadAndDecrypt(ctx, engine1::PackIndexFile, file);
        if (!plain && (ctx.Err() || !engine1::IsDamaged(plain.error()))) return plain.error();
        lib::Result<engine1::packindex::PackIndex> pi =
            plain ? engine1::packindex::Decode(lib::io::AsText(*plain)) : lib::Fail(plain.error());
        if (pi) return {};
        Err(Sprintf("Pack index <packindex/%s> is damaged: %s. It is made again from its snapshot's trees.", file.Str(),
                    pi.error().Text()));
        damaged = true;
        return {};
      })) {
    return lib::Fail(lib::errors::Wrap(e, "List(Pack indexes)"));
  }
  engine1::packindex::VisitOptions opts;
  // A snapshot file that does not read keeps what its pack index names.
  std::set<ID> loaded;
  for (const auto& sn : snapshots) {
    if (sn->ID()) loaded.insert(*sn->ID());
  }
  if (Error e = repo.List(ctx, engine1::SnapshotFile, [&](const ID& id) -> Error {
        if (!loaded.contains(id)) opts.keep.insert(id);
        return {};
      })) {
    return lib::Fail(lib::errors::Wrap(e, "List(Snapshots)"));
  }
  opts.trusted = [&](const engine1::packindex::PackIndex& pi) {
    for (const std::string& text : *pi.ReferencedPacks) {
      auto pack = engine1::ParseID(text);
      if (!pack || !held(*pack)) return false;
    }
    return true;
  };
  std::set<ID> incomplete;
  std::map<ID, Error> unlisted;
  opts.incomplete = &incomplete;
  opts.unlisted = &unlisted;
  engine1::RepositoryAccess access(repo);
  Error e = engine1::packindex::WithAllPackIndexes(
      ctx, [](const std::string& line) { Out(line); }, access, snapshots,
      [](const ID&, const engine1::packindex::PackIndex&) { return Error(); }, opts);
  if (e) return lib::Fail(e);
  return damaged;
}

}  // namespace

Error CmdDeepVerify::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  engine1::ProgressInfoLine first;
  first.Bps = "-";
  first.BytesDone = 1;
  // A parent shows a progress state at once; a person at a terminal reads the next line.
  if (!engine1::filter::StdoutIsTerminal()) {
    Out(control::Text(control::kInfo, control::Text(control::kProgress, first.String())));
  }
  Out(Tr("Connecting to Storage Vault..."));

  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  if (Error e = held.LockExclusive(ctx)) return e;
  return held.Run(ctx, [&](const lib::context::Context& ctx) -> Error {
    Repository& repo = held.Repo();
    std::atomic<bool> failed{false};

    const std::string loading = Tr("Loading Storage Vault metadata for deep verification (%d/%d)...");
    Out(Sprintf(loading, 1, 2));
    // A damaged index file is left out; the packs that no other one lists are indexed
    // from their headers, and the index written at the end replaces it.
    std::vector<ID> damagedIndexes;
    if (Error e = repo.LoadIndex(ctx, [&](const ID& file, const Error& why) {
          Err(Sprintf(Tr("Index file <index/%s> is damaged: %s. It is replaced by an index of the data packs."),
                      file.Str(), why.Text()));
          damagedIndexes.push_back(file);
          failed = true;
        })) {
      return e;
    }
    // Packs that no index file lists (a damaged or lost one) are indexed from their
    // headers, and the index written at the end keeps them. Unreadable headers are
    // reported by the scan.
    auto suspectsRead = engine1::repository::SuspectPacks(ctx, repo);
    if (!suspectsRead) return lib::errors::Wrap(suspectsRead.error(), "List(Suspect packs)");
    const std::set<ID> suspects = std::move(*suspectsRead);
    auto reindexed = repo.IndexUnlistedPacks(ctx, [](const ID&, const Error&) {});
    if (!reindexed) return reindexed.error();
    Out(Sprintf(loading, 2, 2));

    std::map<ID, int64_t> sizes;
    if (Error e = repo.StatList(ctx, engine1::DataFile, [&](const libquarn::storage::common::StatListInfo& fi) {
          if (auto id = engine1::ParseID(fi.Name)) sizes[*id] = fi.Size;
          return Error();
        })) {
      return lib::errors::Wrap(e, "List(Packs)");
    }

    // What the index promises, pack by pack: a pack it names that is gone, or a blob of
    // it that cannot be read where it says, no longer restores.
    std::map<ID, std::vector<Entry>> indexed;
    if (Error e = repo.MasterIndex().Each(ctx, [&](const Context&, const engine1::PackedBlob& pb) -> Error {
          indexed[pb.PackID].push_back(Entry{pb.ID, pb.Type, pb.Offset, pb.Length});
          return {};
        })) {
      return e;
    }
    lib::sync::Mutex badMu;
    std::vector<Bad> bad;
    std::set<ID> damagedPacks;  // on storage, and not whole
    std::set<ID> checked;       // read whole: named by the SHA-256 of their bytes, every blob sound
    std::map<ID, std::vector<engine1::Blob>> headers;  // of the damaged and the suspect packs, where it reads
    std::set<ID> soundAgain;                           // suspect packs that read whole
    std::vector<engine1::PackedBlob> strays;           // copies no index held, in packs read whole
    for (auto& [pack, entries] : indexed) {
      std::sort(entries.begin(), entries.end());
      entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
      if (sizes.contains(pack)) continue;
      Err(Sprintf("<pack/%s> holds %d blobs of the index but is missing from the Storage Vault", pack.Str(),
                  entries.size()));
      failed = true;
      for (const Entry& en : entries) bad.push_back(Bad{pack, en, "the pack is missing from the Storage Vault"});
    }

    Out(Tr("Starting deep verification..."));
    engine1::Stat expected;
    expected.Files = sizes.size();
    for (const auto& [pack, size] : sizes) expected.Bytes += static_cast<uint64_t>(std::max<int64_t>(size, 0));
    progress::ProgressPtr p = progress::NewTransferProgress(expected, progress::TrackBackend(repo.Backend()));
    engine1::Start(p.get());
    lib::sync::ScopeGuard finish([&] { engine1::Done(p.get()); });

    const engine1::crypto::Key* key = repo.Key();
    static const std::vector<Entry> kNone;
    Error e = EachPackInParallel(
        ctx,
        [&](const Context& c, const std::function<Error(const ID&)>& emit) -> Error {
          for (const auto& [pack, size] : sizes) {
            if (Error se = emit(pack)) return se;
          }
          return c.Err();
        },
        PackReaders(repo.Backend().RoundTrips()),
        [&](const Context& c, const ID& pack) -> Error {
          auto it = indexed.find(pack);
          const std::vector<Entry>& entries = it == indexed.end() ? kNone : it->second;
          // One reading of the pack: what cannot be read of it, and the lines that say so.
          struct Reading {
            std::vector<Bad> found;
            std::vector<std::string> out, err;
            uint64_t bytes = 0;
            bool unsound = false;  // its name or its header does not hold
            bool whole = false;    // its name and every blob of the index in it hold
            std::optional<std::vector<engine1::Blob>> header;
            // Blobs of its header that no index holds anywhere and that read whole here.
            std::vector<engine1::Blob> strays;
          };
          auto read = [&]() -> Reading {
            Reading r;
            auto data = repo.Backend().LoadFull(c, engine1::Handle{engine1::DataFile, pack.String()});
            if (!data) {
              r.out.push_back(Sprintf("Contents(<pack/%s>): %s (skipping)", pack.Str(), data.error().Text()));
              // A listed pack that a service does not give is no proof of damage.
              if (!repo.Backend().RoundTrips()) {
                for (const Entry& en : entries) r.found.push_back(Bad{pack, en, data.error().Text()});
              }
              return r;
            }
            r.bytes = data->size();
            // An answer of another length than the pack the vault lists is the transport's
            // failure: the pack is not verified, and nothing of it counts as damaged.
            if (const int64_t listed = sizes.at(pack); static_cast<int64_t>(data->size()) != listed) {
              r.out.push_back(Sprintf("Contents(<pack/%s>): the answer has %d bytes, where the Storage Vault lists %d "
                                      "(not verified)",
                                      pack.Str(), data->size(), listed));
              return r;
            }
            const bool misnamed = engine1::Hash(*data) != pack;
            r.unsound = misnamed;
            engine1::repository::HeldBytesAt rd(*data);
            auto header = engine1::pack::List(*key, rd, static_cast<int64_t>(data->size()));
            if (!header) {
              r.unsound = true;
              r.out.push_back(Sprintf("Contents(<pack/%s>): %s (skipping)", pack.Str(), header.error().Text()));
            } else {
              std::set<BlobHandle> listed;
              for (const engine1::Blob& b : *header) listed.insert(b.Handle());
              r.header = *header;
              for (const Entry& en : entries) {
                if (listed.contains(BlobHandle{en.blob, en.type})) continue;
                r.err.push_back(Sprintf("<%s/%s> is indexed in <pack/%s>, whose header does not list it",
                                        Kind(en.type), en.blob.Str(), pack.Str()));
              }
              // A copy taken out of the index (a restore that met damage elsewhere, or a
              // reading that lied) while its pack stayed for its other blobs is no
              // index's any more: nothing would ever bring it back, and a snapshot that
              // uses it would not restore. One that reads whole here is indexed again.
              if (!misnamed) {
                for (const engine1::Blob& b : *header) {
                  if (std::binary_search(entries.begin(), entries.end(), Entry{b.ID, b.Type, b.Offset, b.Length}) ||
                      repo.IndexLookupAll(b.ID, b.Type)) {
                    continue;
                  }
                  if (b.Offset > data->size() || b.Length > data->size() - b.Offset) continue;
                  std::vector<uint8_t> sealed(data->begin() + static_cast<ptrdiff_t>(b.Offset),
                                              data->begin() + static_cast<ptrdiff_t>(b.Offset + b.Length));
                  auto sum = Checksum(repo, b.Type, std::move(sealed));
                  if (sum && *sum == b.ID) r.strays.push_back(b);
                }
              }
            }
            for (const Entry& en : entries) {
              if (en.offset > data->size() || en.length > data->size() - en.offset) {
                r.found.push_back(Bad{pack, en,
                                      Sprintf("the pack ends before it (%d bytes at %d, the pack has %d)", en.length,
                                              en.offset, data->size())});
                continue;
              }
              std::vector<uint8_t> sealed(data->begin() + static_cast<ptrdiff_t>(en.offset),
                                          data->begin() + static_cast<ptrdiff_t>(en.offset + en.length));
              auto sum = Checksum(repo, en.type, std::move(sealed));
              if (!sum) {
                r.found.push_back(Bad{pack, en, "failed decryption: " + sum.error().Text()});
              } else if (*sum != en.blob) {
                r.found.push_back(Bad{pack, en, "hash mismatch"});
              }
            }
            // Bytes changed where no blob of the index lies: no other line names it.
            if (misnamed && r.found.empty() && r.out.empty()) {
              r.err.push_back(Sprintf("<pack/%s> is damaged: its name is not the SHA-256 of its contents", pack.Str()));
            }
            r.whole = !r.unsound && r.found.empty() && r.out.empty() && r.err.empty();
            return r;
          };
          Reading r = read();
          // A folder gives the same bytes again; a service that answered badly once is
          // asked once more before anything is taken out of the index.
          if ((!r.found.empty() || !r.out.empty() || !r.err.empty()) && repo.Backend().RoundTrips() && !c.Done()) {
            Reading again = read();
            // Only what fails in both readings is damaged.
            std::erase_if(again.found, [&](const Bad& b) {
              return std::none_of(r.found.begin(), r.found.end(), [&](const Bad& f) { return f.at == b.at; });
            });
            r = std::move(again);
          }
          if (c.Done()) return c.Cause();
          p->Report(engine1::Stat{.Files = 1, .Bytes = r.bytes});
          // A suspect pack was named when its heal began: what its reading says of the
          // pack as a whole is told again, not warned of again.
          const bool suspect = suspects.contains(pack);
          for (const std::string& line : r.out) Out(line);
          for (const std::string& line : r.err) suspect ? Out(line) : Err(line);
          if (!suspect && (!r.out.empty() || !r.err.empty())) failed = true;
          lib::sync::MutexLock l(badMu);
          if (r.whole) {
            checked.insert(pack);
            if (suspect) {
              soundAgain.insert(pack);
              headers[pack] = std::move(*r.header);
            } else {
              for (const engine1::Blob& b : r.strays) strays.push_back(engine1::PackedBlob::Of(pack, b));
            }
          }
          if (!r.found.empty() || r.unsound) {
            bad.insert(bad.end(), r.found.begin(), r.found.end());
            damagedPacks.insert(pack);
            if (r.header) headers[pack] = std::move(*r.header);
          }
          return {};
        });
    if (e) return e;
    engine1::Done(p.get());
    // A scan cut short is not a pass.
    if (ctx.Done()) return ctx.Cause();
    // Indexed before the snapshots are walked, so that what uses them counts as whole; a
    // blob two whole packs hold is indexed in each.
    if (!strays.empty()) {
      if (Error se = repo.MasterIndex().StoreMany(strays)) return lib::errors::Wrap(se, "Indexing blobs again");
    }

    // Every snapshot file, then every tree of the readable ones: which files use what
    // is damaged, and what they use that no index holds.
    engine1::RepositoryAccess access(repo);
    std::vector<engine1::SnapshotPtr> snapshots;
    if (Error le = repo.StatList(ctx, engine1::SnapshotFile, [&](const libquarn::storage::common::StatListInfo& fi) {
          auto id = engine1::ParseID(fi.Name);
          if (!id) return Error();
          auto sn = engine1::LoadSnapshot_knownLength(ctx, access, *id, fi.Size);
          if (!sn) {
            if (ctx.Done()) return ctx.Cause();
            Err(Sprintf(Tr("Snapshot %s cannot be read: %s. Its files cannot be restored; the next backup of its "
                           "Protected Item reads every file again."),
                        id->Str(), sn.error().Text()));
            failed = true;
            return Error();
          }
          snapshots.push_back(*sn);
          return Error();
        })) {
      return lib::errors::Wrap(le, "List(Snapshots)");
    }

    // A damaged copy of a blob that has a checked copy in another pack loses nothing.
    auto coveredOutside = [&](const BlobHandle& h, const ID& pack) {
      auto all = repo.IndexLookupAll(h.ID, h.Type);
      if (!all) return false;
      return std::any_of(all->begin(), all->end(),
                         [&](const engine1::PackedBlob& pb) { return pb.PackID != pack && checked.contains(pb.PackID); });
    };
    Uses uses;
    std::set<BlobHandle> unusable;  // damaged or missing copies with no checked one elsewhere, by handle
    for (const Bad& b : bad) {
      BlobHandle h{b.at.blob, b.at.type};
      if (!coveredOutside(h, b.pack)) unusable.insert(h);
    }
    std::set<BlobHandle> unindexed;
    auto usable = [&](const BlobHandle& h) {
      if (unusable.contains(h)) return false;
      if (repo.IndexLookupAny(h.ID, h.Type)) return true;
      lib::sync::MutexLock l(badMu);
      unindexed.insert(h);
      return false;
    };

    std::map<ID, TreeSeen> trees;
    std::set<ID> unreadableTrees;
    {
      lib::sync::Mutex mu;
      std::vector<ID> roots;
      for (const auto& sn : snapshots) {
        if (!sn->Tree) continue;
        BlobHandle root{*sn->Tree, engine1::TreeBlob};
        if (trees.contains(root.ID) || !usable(root)) continue;
        trees[root.ID];
        roots.push_back(root.ID);
      }
      // The trees are loaded side by side, held to a window as they decode: a vault of
      // many trees at the entry bound would otherwise be decoded several at once.
      engine1::walk::EveryTree(
          ctx, access, roots,
          [&](const ID& id, const lib::Result<engine1::TreePtr>& tree) {
            TreeSeen seen;
            bool readable = tree && *tree;
            if (readable && (*tree)->Nodes) {
              for (const engine1::NodePtr& n : *(*tree)->Nodes) {
                if (!n) continue;
                if (n->Subtree) {
                  if (!usable(BlobHandle{*n->Subtree, engine1::TreeBlob})) {
                    seen.hit = true;
                  } else {
                    seen.subtrees.push_back(*n->Subtree);
                  }
                }
                if (n->Content) {
                  for (const ID& c : *n->Content) {
                    if (!usable(BlobHandle{c, engine1::DataBlob})) seen.hit = true;
                  }
                }
              }
            }
            lib::sync::MutexLock l(mu);
            if (!readable) {
              if (!ctx.Done()) {
                Err(Sprintf("Loading <tree/%s>: %s", id.Str(), tree ? std::string("empty tree") : tree.error().Text()));
                failed = true;
              }
              unreadableTrees.insert(id);
            }
            std::vector<ID> fresh;
            for (const ID& sub : seen.subtrees) {
              if (trees.try_emplace(sub).second) fresh.push_back(sub);
            }
            trees[id] = std::move(seen);
            return fresh;
          },
          kTreeLoaders);
    }
    if (ctx.Done()) return ctx.Cause();

    // A tree leads to damage when it names some itself or one of its sub-trees does.
    std::map<ID, bool> leads;
    std::function<bool(const ID&)> leadsToDamage = [&](const ID& id) -> bool {
      if (auto it = leads.find(id); it != leads.end()) return it->second;
      leads[id] = false;  // a cycle would be a damaged tree; it ends here
      const TreeSeen& seen = trees[id];
      bool yes = seen.hit || unreadableTrees.contains(id);
      for (const ID& sub : seen.subtrees) yes = leadsToDamage(sub) || yes;
      leads[id] = yes;
      return yes;
    };

    // The paths, found again along the trees that lead to damage only.
    if (!unusable.empty() || !unindexed.empty()) {
      engine1::multiloader::MultiLoader loader(ctx, access);
      auto load = [&](const ID& tree) -> lib::Result<engine1::TreePtr> {
        if (unreadableTrees.contains(tree)) return engine1::TreePtr();
        return loader.LoadTree(ctx, tree);
      };
      auto named = [&](const BlobHandle& h) { return unusable.contains(h) || unindexed.contains(h); };
      for (const auto& sn : snapshots) {
        if (!sn->Tree || !sn->ID()) continue;
        BlobHandle root{*sn->Tree, engine1::TreeBlob};
        if (named(root)) {
          uses[root].push_back(Use{*sn->ID(), ""});
        } else if (leadsToDamage(root.ID)) {
          NameUses(ctx, *sn->ID(), root.ID, load, named, leadsToDamage, uses);
        }
      }
    }
    if (ctx.Done()) return ctx.Cause();

    std::sort(bad.begin(), bad.end(), [](const Bad& a, const Bad& b) {
      return std::tie(a.pack, a.at) < std::tie(b.pack, b.at);
    });
    for (const Bad& b : bad) {
      BlobHandle h{b.at.blob, b.at.type};
      const std::string line =
          Sprintf("Loading <%s/%s> from <pack/%s>: %s", Kind(b.at.type), b.at.blob.Str(), b.pack.Str(), b.why);
      if (!unusable.contains(h)) {
        // Another pack holds a checked copy: a damaged copy in a pack whose heal was
        // begun is told, one found now is still damage to report.
        if (suspects.contains(b.pack)) {
          Out(line + std::string(" (a checked copy is in another pack)"));
        } else {
          Err(line + std::string(" (a checked copy is in another pack)"));
          failed = true;
        }
        continue;
      }
      Err(line + UsesText(uses[h]));
      failed = true;
    }
    for (const BlobHandle& h : unindexed) {
      Err(Sprintf("<%s/%s> is not present in any index", Kind(h.Type), h.ID.Str()) + UsesText(uses[h]));
      failed = true;
    }
    // What the next backup can heal is said once; what it cannot is named with the
    // action that ends it.
    bool nextBackupHeals = false;
    for (const BlobHandle& h : unusable) nextBackupHeals = NameActions(snapshots, uses[h]) || nextBackupHeals;
    for (const BlobHandle& h : unindexed) nextBackupHeals = NameActions(snapshots, uses[h]) || nextBackupHeals;

    // The pack indexes are checked, and made again where they do not hold, before a heal
    // below takes copies out of the index (which removes the pack indexes naming them).
    auto packIndexes = CheckPackIndexes(ctx, repo, snapshots, [&](const ID& pack) {
      return sizes.contains(pack) && indexed.contains(pack);
    });
    if (!packIndexes) return packIndexes.error();
    if (*packIndexes) failed = true;

    HealInput in{damagedPacks, suspects, soundAgain, indexed, headers, bad, damagedIndexes, checked, sizes,
                 *reindexed, strays.size()};
    HealDamagedPacks(ctx, repo, in, failed);
    if (nextBackupHeals) Out(Tr("The next backup of the files that hold this data stores it again."));

    Out(Tr("Scan complete."));
    if (failed) Err(Tr("Please contact your support agent for more information."));
    return {};
  });
}

}  // namespace engine1_cmd::tasks::repair
