// "rebuild-index", and the parallel pack reader that it and "deepverify" share.
#include <algorithm>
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
#include "engine1/repository/suspect.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "lib/cpus/cpus.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/channel.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::repair {

using engine1::repository::Repository;
using lib::fmt::Sprintf;
using quarnc::sz::Tr;

namespace {

// One line in one write, so that the lines of other tasks never split it.
void Out(const std::string& line) { engine1::filter::WriteWhole(1, line + "\n"); }
void Err(const std::string& line) { engine1::filter::WriteWhole(2, line + "\n"); }

// A listing that fails part way gives only its error, not the IDs gathered so far, so a caller
// cannot take a short list for the whole.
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

// A folder gets one reader per core. A service gets four per core, held between 10 and 32: one
// core gives 4, raised to 10; four give 16; twelve give 48, cut to 32. The result is at least 1,
// which EachPackInParallel relies on.
int PackReaders(bool roundTrips) {
  const int cores = std::max(lib::cpus::Allowed(), 1);
  if (!roundTrips) return cores;
  return std::clamp(4 * cores, kLeastServicePackReaders, kMostServicePackReaders);
}

// One task lists and `workers` tasks take IDs from it through a channel. `workers` must be at
// least 1: with none, nobody would receive, and joining the lister would hang on its first Send
// until the parent context ended.
Error EachPackInParallel(const lib::context::Context& parent, const PackLister& list, int workers,
                         const std::function<Error(const lib::context::Context&, const engine1::ID&)>& work) {
  auto [ctx, cancel] = lib::context::WithCancel(parent);
  lib::sync::ScopeGuard cancelAtEnd([c = cancel] { c(); });

  // Capacity 0 makes each Send wait for a reader, so the listing does not run ahead of the work.
  lib::sync::Channel<engine1::ID> ids(0);
  Error listed;
  std::jthread lister([&, ctx = ctx] {
    listed = list(ctx, [&](const engine1::ID& id) { return ids.Send(ctx, id); });
    // Needed after a failed listing too: readers waiting in Recv would otherwise never learn that
    // no more IDs come.
    ids.Close();
  });

  lib::sync::Mutex mu;
  Error failed;
  std::vector<std::jthread> readers;
  for (int i = 0; i < workers; i++) {
    readers.emplace_back([&, ctx = ctx, cancel = cancel] {
      while (true) {
        auto id = ids.Recv(ctx);
        // Either the context ended (an error) or the channel was closed (no ID). Neither is
        // recorded as a failure here.
        if (!id || !*id) return;
        if (Error e = work(ctx, **id)) {
          lib::sync::MutexLock l(mu);
          // Only the first failure is kept, since later ones may be mere results of the cancel
          // below. That cancel also frees a lister still waiting in Send.
          if (!failed) failed = e;
          cancel();
          return;
        }
      }
    });
  }
  // Once both joins are done no task writes `listed` or `failed`, so they are read without the
  // lock.
  for (auto& t : readers) t.join();
  lister.join();
  if (listed) return listed;
  return failed;
}

// Headers are read in parallel outside the lock; only fn runs under it. State that fn alone
// changes therefore needs no lock of its own, but a slow fn holds up the readers that have a
// result ready.
Error AllPacks(const lib::context::Context& ctx, Repository& repo, const std::function<Error(const Result&)>& fn) {
  lib::sync::Mutex mu;
  // Guarded by mu. The lock is released before EachPackInParallel cancels the others, so a reader
  // already waiting for it could still reach fn without this flag.
  bool failed = false;
  return EachPackInParallel(
      ctx,
      [&](const lib::context::Context& c, const std::function<Error(const engine1::ID&)>& emit) {
        return repo.List(c, engine1::DataFile, emit);
      },
      PackReaders(repo.Backend().RoundTrips()),
      [&](const lib::context::Context& c, const engine1::ID& pack) -> Error {
        Result r;
        r.PackID = pack;
        auto listing = repo.ListPack(c, r.PackID);
        if (listing) {
          r.Entries = std::move(listing->blobs);
          r.Size = listing->size;
        } else {
          // The failure travels in the result and work still succeeds, so one bad header does not
          // stop the other packs.
          r.Err = listing.error();
        }
        lib::sync::MutexLock l(mu);
        // A result that arrives after the callback failed is dropped.
        if (failed) return {};
        if (Error e = fn(r)) {
          failed = true;
          return e;
        }
        return {};
      });
}

// Builds the new index in full from the pack headers, saves it, and only then removes the old
// index files. An error before the save returns with the old files still in place.
Error CmdRebuildIndex::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  // Without this, another task could add a pack after the headers were read and its index file
  // before the old ones are listed. That file would be removed although the new index lacks the
  // pack.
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
    // A suspect pack is indexed again only when it reads whole; one that still does
    // not stays out of the index, as its heal left it.
    auto suspects = engine1::repository::SuspectPacks(ctx, repo);
    if (!suspects) return suspects.error();
    std::set<engine1::ID> soundAgain;
    bool packFailed = false;
    uint64_t entries = 0;
    // AllPacks makes these calls one at a time, so idx, entries, soundAgain and packFailed are
    // changed here without a lock.
    Error e = AllPacks(ctx, repo, [&](const Result& listed) -> Error {
      Result checked;
      // A suspect whose header failed to read skips the full check and is handled below like any
      // other unreadable pack.
      if (suspects->contains(listed.PackID) && !listed.Err) {
        checked.PackID = listed.PackID;
        // This read runs inside the callback, so suspects are checked one after another.
        auto whole = repo.ListCheckedPack(ctx, listed.PackID);
        if (!whole) {
          if (ctx.Done()) return ctx.Cause();
          Out(Sprintf("Suspect pack <data/%s> left out: %s", listed.PackID.Str(), whole.error().Text()));
          return {};
        }
        checked.Entries = std::move(whole->blobs);
        checked.Size = whole->size;
        soundAgain.insert(listed.PackID);
      }
      // A null PackID in checked means no full check was made, so the plain header listing is
      // used.
      const Result& r = checked.PackID.IsNull() ? listed : checked;
      if (r.Err) {
        // A read cut short by the end of the run says nothing of the pack.
        if (ctx.Done()) return ctx.Cause();
        // Noted rather than returned, so that the run goes on and names every unreadable pack
        // before it gives up below.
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
    // Readers leave without an error when their context ends, so an empty e does not prove that
    // the run is still wanted. This stops it before anything is saved or removed.
    if (ctx.Done()) return ctx.Cause();
    if (packFailed) return lib::errors::New("Couldn't index contents of all packs");

    // On the successful path Done runs here and again from `finish`, so it has to bear a second
    // call.
    engine1::Done(p.get());
    uint64_t counted = p->GetStatistics().Blobs;
    if (counted != packs) Err(Sprintf("Processed an unexpected number of packs (got %d expected %d)", counted, packs));

    auto length = (*idx)->Length();
    if (!length) return length.error();
    // A difference is only reported; the index is saved all the same.
    if (*length != entries) {
      Err(Sprintf("The new index holds %d entries but the pack headers list %d", *length, entries));
    }

    Out(Tr("Finding current indexes..."));
    // Listed before the save, so the new index's own file is not among those removed at the end.
    auto old = ListIDs(ctx, repo, engine1::IndexFile);
    if (!old) return old.error();
    if (Error se = (*idx)->AddToSupersedes(*old)) return se;

    Out(Tr("Saving updated index..."));
    auto saved = engine1::repository::SaveIndex(ctx, repo, **idx);
    if (!saved) return saved.error();

    // Marks are cleared only after the index that holds these packs is saved. If clearing fails,
    // the pack stays suspect and the next rebuild reads it whole again.
    for (const engine1::ID& pack : soundAgain) {
      if (Error ce = engine1::repository::ClearSuspect(ctx, repo, pack)) {
        Err(Sprintf("Couldn't take <pack/%s> out of the suspect packs: %s", pack.Str(), ce.Text()));
      }
    }
    Out(Sprintf(Tr("Removing %d obsolete indexes..."), old->size()));
    for (const engine1::ID& id : *old) {
      // A file that cannot be removed is reported and the loop goes on; the command still
      // succeeds, as the new index is already saved.
      if (Error re = repo.Backend().Remove(ctx, engine1::Handle{engine1::IndexFile, id.String()})) {
        Err(Sprintf("Delete <index/%s>: %s", id.Str(), re.Text()));
      }
    }
    return {};
  });
}

}  // namespace engine1_cmd::tasks::repair
