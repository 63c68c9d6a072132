// "rebuild-index" and "deepverify": both read the header of every pack file.
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <thread>

#include "engine1/filter/filter.h"
#include "engine1/multiloader/multiloader.h"
#include "engine1/progress.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/channel.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::repair {

using engine1::repository::Repository;
using lib::fmt::Sprintf;
using quarnc::sz::Tr;

namespace {

// One line in one write, so that the lines of other tasks never split it.
void Out(const std::string& line) { engine1::filter::WriteWhole(1, line + "\n"); }
void Err(const std::string& line) { engine1::filter::WriteWhole(2, line + "\n"); }

// Tree-blob loaders of the deep verification.
constexpr int kBlobLoaders = 16;

lib::Result<std::vector<engine1::ID>> ListIDs(const lib::context::Context& ctx, Repository& repo,
                                         const engine1::FileType& t) {
  std::vector<engine1::ID> ids;
  Error e = repo.List(ctx, t, [&](const engine1::ID& id) -> Error {
    ids.push_back(id);
    return {};
  });
  if (e) return Fail(e);
  return ids;
}

}  // namespace

Error AllPacks(const lib::context::Context& parent, Repository& repo, const std::function<Error(const Result&)>& fn) {
  auto [ctx, cancel] = lib::context::WithCancel(parent);
  lib::sync::ScopeGuard cancelAtEnd([c = cancel] { c(); });

  lib::sync::Channel<engine1::ID> ids(0);
  Error listed;
  std::jthread lister([&, ctx = ctx] {
    listed = repo.List(ctx, engine1::DataFile, [&](const engine1::ID& id) { return ids.Send(ctx, id); });
    ids.Close();
  });

  std::mutex mu;
  Error failed;
  std::vector<std::jthread> readers;
  for (int i = 0; i < kPackReaders; i++) {
    readers.emplace_back([&, ctx = ctx, cancel = cancel] {
      while (true) {
        auto id = ids.Recv(ctx);
        if (!id || !*id) return;
        Result r;
        r.PackID = **id;
        auto listing = repo.ListPack(ctx, r.PackID);
        if (listing) {
          r.Entries = std::move(listing->blobs);
          r.Size = listing->size;
        } else {
          r.Err = listing.error();
        }
        std::lock_guard l(mu);
        if (failed) return;
        if (Error e = fn(r)) {
          failed = e;
          cancel();
          return;
        }
      }
    });
  }
  for (auto& t : readers) t.join();
  lister.join();
  if (listed) return listed;
  return failed;
}

Error CmdRebuildIndex::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  if (Error e = held.LockExclusive(ctx)) return e;
  return held.Run(ctx, [&](const lib::context::Context& ctx) -> Error {
    Repository& repo = held.Repo();

    Out(Tr("Finding data packs..."));
    uint64_t packs = 0;
    if (Error e = repo.List(ctx, engine1::DataFile, [&](const engine1::ID&) -> Error {
          packs++;
          return {};
        })) {
      return e;
    }

    progress::ProgressPtr p = progress::NewMaxProgress(packs, "packs");
    engine1::Start(p.get());
    lib::sync::ScopeGuard finish([&] { engine1::Done(p.get()); });

    auto idx = global->IndexStorageType->NewEmpty();
    if (!idx) return idx.error();
    bool packFailed = false;
    uint64_t entries = 0;
    Error e = AllPacks(ctx, repo, [&](const Result& r) -> Error {
      if (r.Err) {
        // A read cut short by the end of the run says nothing of the pack.
        if (ctx.Done()) return ctx.Cause();
        packFailed = true;
        Err(Sprintf("Couldn't index contents of pack <data/%s>: %s", r.PackID.String(), r.Err.Text()));
        return {};
      }
      entries += r.Entries.size();
      for (const engine1::Blob& b : r.Entries) {
        if (Error se = (*idx)->Store(engine1::PackedBlob::Of(r.PackID, b))) {
          return lib::errors::Wrap(se, "Building replacement index");
        }
      }
      p->Report(engine1::Stat{.Blobs = 1});
      return {};
    });
    if (e) return e;
    if (ctx.Done()) return ctx.Cause();
    if (packFailed) return lib::errors::New("Couldn't index contents of all packs");

    engine1::Done(p.get());
    uint64_t counted = p->GetStatistics().Blobs;
    if (counted != packs) Err(Sprintf("Processed an unexpected number of packs (got %d expected %d)", counted, packs));

    auto length = (*idx)->Length();
    if (!length) return length.error();
    if (*length != entries) {
      Err(Sprintf("The new index holds %d entries but the pack headers list %d", *length, entries));
    }

    Out(Tr("Finding current indexes..."));
    auto old = ListIDs(ctx, repo, engine1::IndexFile);
    if (!old) return old.error();
    if (Error se = (*idx)->AddToSupersedes(*old)) return se;

    Out(Tr("Saving updated index..."));
    auto saved = engine1::repository::SaveIndex(ctx, repo, **idx);
    if (!saved) return saved.error();

    Out(Sprintf(Tr("Removing %d obsolete indexes..."), old->size()));
    for (const engine1::ID& id : *old) {
      if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::IndexFile, id.String()})) {
        Err(Sprintf("Delete <index/%s>: %s", id.Str(), re.Text()));
      }
    }
    return {};
  });
}

Error CmdDeepVerify::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  engine1::ProgressInfoLine first;
  first.Bps = "-";
  first.BytesDone = 1;
  Out("CONTROL INFO CONTROL PROGRESS " + first.String());
  Out(Tr("Connecting to Storage Vault..."));

  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  if (Error e = held.LockExclusive(ctx)) return e;
  return held.Run(ctx, [&](const lib::context::Context& ctx) -> Error {
    Repository& repo = held.Repo();

    const std::string loading = Tr("Loading Storage Vault metadata for deep verification (%d/%d)...");
    Out(Sprintf(loading, 1, 2));
    if (Error e = repo.LoadIndex(ctx)) return e;
    Out(Sprintf(loading, 2, 2));

    auto packs = ListIDs(ctx, repo, engine1::DataFile);
    if (!packs) return lib::errors::Wrap(packs.error(), "List(Packs)");

    // What the index promises must be in the vault: a pack it names that is gone, or a
    // tree it places in a pack whose header does not list it, no longer restores.
    std::atomic<bool> failed{false};
    const std::set<engine1::ID> onDisk(packs->begin(), packs->end());
    std::map<engine1::ID, size_t> missingPacks;
    std::set<std::pair<engine1::ID, engine1::ID>> indexedTrees;  // (pack, tree)
    if (Error e = repo.MasterIndex().Each(ctx, [&](const lib::context::Context&, const engine1::PackedBlob& pb) -> Error {
          if (!onDisk.contains(pb.PackID)) {
            missingPacks[pb.PackID]++;
          } else if (pb.Type == engine1::TreeBlob) {
            indexedTrees.emplace(pb.PackID, pb.ID);
          }
          return {};
        })) {
      return e;
    }
    for (const auto& [pack, blobs] : missingPacks) {
      Err(Sprintf("<pack/%s> holds %d blobs of the index but is missing from the Storage Vault", pack.Str(), blobs));
      failed = true;
    }

    Out(Tr("Starting deep verification..."));
    engine1::Stat expected;
    expected.Files = packs->size();
    progress::ProgressPtr p = progress::NewTransferProgress(expected, progress::TrackBackend(repo.Backend()));
    engine1::Start(p.get());
    lib::sync::ScopeGuard finish([&] { engine1::Done(p.get()); });

    std::set<std::pair<engine1::ID, engine1::ID>> listedTrees;  // (pack, tree), of the headers read
    std::set<engine1::ID> unreadable;
    lib::sync::Channel<engine1::PackedBlob> queue(0);
    std::jthread producer([&] {
      lib::sync::ScopeGuard close([&] { queue.Close(); });
      for (const engine1::ID& pack : *packs) {
        if (ctx.Done()) return;
        auto listing = repo.ListPack(ctx, pack);
        if (!listing) {
          if (ctx.Done()) return;
          Out(Sprintf("Contents(<pack/%s>): %s (skipping)", pack.Str(), listing.error().Text()));
          failed = true;
          unreadable.insert(pack);
          continue;
        }
        for (const engine1::Blob& b : listing->blobs) {
          if (b.Type == engine1::DataBlob) continue;
          if (b.Type == engine1::TreeBlob) listedTrees.emplace(pack, b.ID);
          if (queue.Send(ctx, engine1::PackedBlob::Of(pack, b))) return;
        }
        p->Report(engine1::Stat{.Files = 1});
      }
    });

    engine1::RepositoryAccess access(repo);
    {
      engine1::multiloader::MultiLoader loader(ctx, access);
      std::vector<std::jthread> loaders;
      for (int i = 0; i < kBlobLoaders; i++) {
        loaders.emplace_back([&] {
          while (true) {
            auto pb = queue.Recv(ctx);
            if (!pb || !*pb) return;
            auto blob = loader.LoadBlob(ctx, (*pb)->Type, (*pb)->ID);
            if (!blob) {
              if (ctx.Done()) return;
              Err(Sprintf("Loading <tree/%s> from <pack/%s>: %s (skipping)", (*pb)->ID.Str(), (*pb)->PackID.Str(),
                          blob.error().Text()));
              failed = true;
            }
          }
        });
      }
      for (auto& t : loaders) t.join();
    }
    producer.join();
    engine1::Done(p.get());

    // A scan cut short is not a pass.
    if (ctx.Done()) return ctx.Cause();
    for (const auto& [pack, tree] : indexedTrees) {
      if (unreadable.contains(pack) || listedTrees.contains({pack, tree})) continue;
      Err(Sprintf("<tree/%s> is indexed in <pack/%s>, whose header does not list it", tree.Str(), pack.Str()));
      failed = true;
    }
    Out(Tr("Scan complete."));
    // Damage found is a failed verification, whatever reads the run: its exit code too.
    if (failed) return lib::errors::New(Tr("Please contact your support agent for more information."));
    return {};
  });
}

}  // namespace engine1_cmd::tasks::repair
