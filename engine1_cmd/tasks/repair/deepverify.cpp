// "deepverify": reads every pack once and checks every blob the index places in it as a
// restore would (its length, its authentication, its content hash), reads every index
// and snapshot file, and walks every snapshot's trees, so that each damaged or missing
// blob is named with its pack and with the snapshots and files that use it. What is
// damaged or missing is then taken out of the index (no pack changes): the next backup
// of a file that still has that content stores it again, and as blobs are addressed by
// their content, that one new copy mends every snapshot that uses it.
#include <algorithm>
#include <atomic>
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
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/walk/walk.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/storage/common/common.h"
#include "quarnc/sz/sz.h"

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

// The pack file's bytes as a random-access reader.
class BytesAt final : public lib::io::ReaderAt {
 public:
  explicit BytesAt(const std::vector<uint8_t>& b) : b_(b) {}
  lib::Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override {
    if (off < 0 || static_cast<uint64_t>(off) >= b_.size()) return 0;
    size_t n = std::min(p.size(), b_.size() - static_cast<size_t>(off));
    std::copy_n(b_.begin() + off, n, p.begin());
    return n;
  }

 private:
  const std::vector<uint8_t>& b_;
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
  Out(control::Text(control::kInfo, control::Text(control::kProgress, first.String())));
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
    std::mutex badMu;
    std::vector<Bad> bad;
    std::set<ID> damagedPacks;  // on storage, and not whole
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
        kPackReaders,
        [&](const Context& c, const ID& pack) -> Error {
          auto it = indexed.find(pack);
          const std::vector<Entry>& entries = it == indexed.end() ? kNone : it->second;
          // One reading of the pack: what cannot be read of it, and the lines that say so.
          struct Reading {
            std::vector<Bad> found;
            std::vector<std::string> out, err;
            uint64_t bytes = 0;
            bool unsound = false;  // its name or its header does not hold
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
            BytesAt rd(*data);
            auto header = engine1::pack::List(*key, rd, static_cast<int64_t>(data->size()));
            if (!header) {
              r.unsound = true;
              r.out.push_back(Sprintf("Contents(<pack/%s>): %s (skipping)", pack.Str(), header.error().Text()));
            } else {
              std::set<BlobHandle> listed;
              for (const engine1::Blob& b : *header) listed.insert(b.Handle());
              for (const Entry& en : entries) {
                if (listed.contains(BlobHandle{en.blob, en.type})) continue;
                r.err.push_back(Sprintf("<%s/%s> is indexed in <pack/%s>, whose header does not list it",
                                        Kind(en.type), en.blob.Str(), pack.Str()));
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
          for (const std::string& line : r.out) Out(line);
          for (const std::string& line : r.err) Err(line);
          if (!r.out.empty() || !r.err.empty()) failed = true;
          std::vector<Bad>& found = r.found;
          if (!found.empty() || r.unsound) {
            failed = true;
            std::lock_guard l(badMu);
            bad.insert(bad.end(), found.begin(), found.end());
            damagedPacks.insert(pack);
          }
          return {};
        });
    if (e) return e;
    engine1::Done(p.get());
    // A scan cut short is not a pass.
    if (ctx.Done()) return ctx.Cause();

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

    Uses uses;
    std::set<BlobHandle> unusable;  // damaged or missing copies, by handle
    for (const Bad& b : bad) unusable.insert(BlobHandle{b.at.blob, b.at.type});
    std::set<BlobHandle> unindexed;
    auto usable = [&](const BlobHandle& h) {
      if (unusable.contains(h)) return false;
      if (repo.IndexLookupAny(h.ID, h.Type)) return true;
      std::lock_guard l(badMu);
      unindexed.insert(h);
      return false;
    };

    std::map<ID, TreeSeen> trees;
    std::set<ID> unreadableTrees;
    {
      std::mutex mu;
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
            std::lock_guard l(mu);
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
      Err(Sprintf("Loading <%s/%s> from <pack/%s>: %s", Kind(b.at.type), b.at.blob.Str(), b.pack.Str(), b.why) +
          UsesText(uses[h]));
    }
    for (const BlobHandle& h : unindexed) {
      Err(Sprintf("<%s/%s> is not present in any index", Kind(h.Type), h.ID.Str()) + UsesText(uses[h]));
      failed = true;
    }

    // The pack indexes are checked, and made again where they do not hold, before a heal
    // below takes copies out of the index (which removes the pack indexes naming them).
    auto packIndexes = CheckPackIndexes(ctx, repo, snapshots, [&](const ID& pack) {
      return sizes.contains(pack) && indexed.contains(pack);
    });
    if (!packIndexes) return packIndexes.error();
    if (*packIndexes) failed = true;

    // A heal ends clean: what still reads of a damaged pack is written into new packs,
    // and the damaged pack goes once an index without it is stored. Left in place, it
    // would be met by every later verification, and a reindex would bring its damaged
    // copies back.
    std::vector<engine1::PackedBlob> moved;
    std::vector<ID> doomed;
    if (!damagedPacks.empty()) {
      std::set<std::tuple<ID, ID, uint64_t>> badAt;
      for (const Bad& b : bad) badAt.emplace(b.pack, b.at.blob, b.at.offset);
      Error rewriteErr;
      for (const ID& pack : damagedPacks) {
        auto it = indexed.find(pack);
        if (it == indexed.end()) continue;  // nothing indexed lives there: not ours to remove
        auto data = repo.Backend().LoadFull(ctx, engine1::Handle{engine1::DataFile, pack.String()});
        if (!data) {
          rewriteErr = data.error();
          break;
        }
        for (const Entry& en : it->second) {
          if (badAt.contains({pack, en.blob, en.offset})) continue;
          if (en.offset > data->size() || en.length > data->size() - en.offset) continue;
          std::vector<uint8_t> sealed(data->begin() + static_cast<ptrdiff_t>(en.offset),
                                      data->begin() + static_cast<ptrdiff_t>(en.offset + en.length));
          auto sum = Checksum(repo, en.type, sealed);
          if (!sum || *sum != en.blob) continue;
          rewriteErr = repo.SaveBlob_KnownID_AlreadyEncryptedAndExistenceChecked(ctx, en.type, sealed, en.blob);
          if (rewriteErr) break;
          moved.push_back(engine1::PackedBlob{.PackID = pack, .ID = en.blob, .Length = en.length,
                                              .Offset = en.offset, .Type = en.type});
        }
        if (rewriteErr) break;
        doomed.push_back(pack);
      }
      if (!rewriteErr) rewriteErr = repo.Flush(ctx);
      if (rewriteErr) {
        // The readable copies stay where they are, and the packs with them.
        Err(Sprintf(Tr("Couldn't rewrite the readable blobs of the damaged packs: %s"), rewriteErr.Text()));
        moved.clear();
        doomed.clear();
      } else if (!doomed.empty()) {
        Out(Sprintf(Tr("Rewrote %d readable blobs of %d damaged packs into new packs."), moved.size(), doomed.size()));
      }
    }

    if (*reindexed > 0) Out(Sprintf(Tr("Indexed %d data packs that no index file listed."), *reindexed));
    if (!bad.empty() || !damagedIndexes.empty() || !doomed.empty() || *reindexed > 0) {
      std::vector<engine1::PackedBlob> copies;
      for (const Bad& b : bad) {
        copies.push_back(engine1::PackedBlob{.PackID = b.pack, .ID = b.at.blob, .Length = b.at.length,
                                             .Offset = b.at.offset, .Type = b.at.type});
      }
      const size_t damagedCopies = copies.size();
      copies.insert(copies.end(), moved.begin(), moved.end());
      if (damagedCopies > 0) {
        Out(Sprintf(Tr("Taking %d damaged or missing blobs out of the index..."), damagedCopies));
      }
      Out(Tr("Saving updated index..."));
      auto superseded = repo.TakeOutOfIndex(ctx, copies);
      if (!superseded) {
        Err(Sprintf(Tr("Couldn't take the damaged blobs out of the index: %s"), superseded.error().Text()));
      } else {
        // This run holds the exclusive lock: the files replaced go.
        std::vector<ID> replaced = *superseded;
        replaced.insert(replaced.end(), damagedIndexes.begin(), damagedIndexes.end());
        for (const ID& old : replaced) {
          if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::IndexFile, old.String()})) {
            Err(Sprintf("Delete <index/%s>: %s", old.Str(), re.Text()));
          }
        }
        // Nothing indexed points into them any more.
        for (const ID& pack : doomed) {
          if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::DataFile, pack.String()})) {
            Err(Sprintf("Delete <data/%s>: %s", pack.Str(), re.Text()));
          }
        }
        if (damagedCopies > 0) Out(Tr("The next backup of the files that hold this data stores it again."));
      }
    }

    Out(Tr("Scan complete."));
    if (failed) Err(Tr("Please contact your support agent for more information."));
    return {};
  });
}

}  // namespace engine1_cmd::tasks::repair
