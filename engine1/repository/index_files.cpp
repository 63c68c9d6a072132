// Index files: saving the master index's stores and loading them back, and the
// parallel listing that overlaps the loads with the listing of the folder.
#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "engine1/packindex/packindex.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "lib/protecttrace/protecttrace.h"
#include "lib/sync/byte_budget.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"
#include "lib/winefs/pipe.h"
#include "libquarn/storage/common/common.h"

namespace engine1::repository {

namespace {

using lib::errors::Wrapf;
using libquarn::storage::common::StatListInfo;

// Lets a streaming save read from a pipe. It borrows the pipe, which must outlive it.
class PipeReader final : public lib::io::Reader {
 public:
  explicit PipeReader(lib::winefs::Pipe& p) : p_(p) {}
  Result<size_t> Read(std::span<uint8_t> b) override { return p_.Read(b); }

 private:
  lib::winefs::Pipe& p_;
};

// The other end: lets Finalize write into the pipe, borrowed in the same way.
class PipeWriter final : public lib::io::Writer {
 public:
  explicit PipeWriter(lib::winefs::Pipe& p) : p_(p) {}
  Result<size_t> Write(std::span<const uint8_t> b) override { return p_.Write(b); }

 private:
  lib::winefs::Pipe& p_;
};

}  // namespace

// One thread lists while the workers call fn side by side, so fn must guard whatever its calls
// share. A worker's error comes back before the context's, and that before the listing's.
Error StatFilesInParallel(const Context& ctx, StatLister& lister, const FileType& t, int workers,
                          const ParallelStatIDWorkFunc& fn) {
  // With no worker nobody would take entries, and the listing would wait for good once the channel
  // was full.
  if (workers < 1) workers = 1;
  // Bounds how far the listing runs ahead: 4 workers allow 8 waiting entries.
  lib::sync::Channel<StatListInfo> entries(static_cast<size_t>(workers) * 2);
  // The listing has a context of its own, so that it is released when every worker has
  // ended early and no one takes its entries any more.
  auto [listCtx, stopListing] = lib::context::WithCancel(ctx);

  lib::sync::Mutex errMu;
  std::optional<Error> firstErr;
  // Needs no lock: the listing thread alone writes it, and it is read after that thread is joined.
  Error listErr;

  std::jthread listing([&, listCtx = listCtx] {
    lib::protecttrace::DeferHandler([&] {
      listErr = lister.StatList(listCtx, Handle{t, ""}, [&](const StatListInfo& info) -> Error {
        return entries.Send(listCtx, info);
      });
      // Runs whether or not the listing failed; without it the workers would wait for further
      // entries after the last one.
      entries.Close();
    });
  });

  std::vector<std::jthread> pool;
  pool.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    pool.emplace_back([&] {
      lib::protecttrace::DeferHandler([&] {
        for (;;) {
          auto got = entries.Recv(ctx);
          if (!got || !got->has_value()) return;
          auto id = ParseID((*got)->Name);
          // A file whose name is no ID is passed over, not treated as an error.
          if (!id) continue;
          if (Error err = fn(ctx, *id, (*got)->Size)) {
            // Once the context has ended, fn's error is most likely its consequence; ctx.Err() is
            // returned below instead.
            if (ctx.Done()) return;
            lib::sync::MutexLock l(errMu);
            // Ends this worker alone: the others go on taking entries until the list ends or they
            // fail themselves.
            if (!firstErr) firstErr = err;
            return;
          }
        }
      });
    });
  }
  // The order matters. Stopping the listing before the workers are done would cut off entries
  // still to come, and joining it first could hang on a full channel that no worker empties any
  // more.
  for (auto& w : pool) w.join();
  stopListing();
  listing.join();

  // Asked first because a listing stopped after the workers failed may report just that
  // cancellation.
  if (firstErr) return *firstErr;
  if (Error err = ctx.Err()) return err;
  return listErr;
}

// Saves one store without taking saveIndexMu_ and without setting the store's ID, which the caller
// gets back.
Result<engine1::ID> SaveIndex(const Context& ctx, Repository& repo, index::indexcommon::Index& idx) {
  return repo.saveOneIndex(ctx, idx);
}

// Finalize writes the index document into a pipe on a second thread while this one stores what
// comes out, so the document need not be gathered whole in between.
Result<engine1::ID> Repository::saveOneIndex(const Context& ctx, index::indexcommon::Index& idx) {
  lib::winefs::Pipe pipe;
  std::jthread finalizer([&] {
    lib::protecttrace::DeferHandler([&] {
      PipeWriter w(pipe);
      Error err;
      {
        // No pack may enter an entry into the store while it is being finalised.
        lib::sync::WriterLock l(finalizeMu_);
        err = idx.Finalize(w);
      }
      // Passes Finalize's error along, so that the reading side can tell a broken document from a
      // finished one.
      pipe.CloseWrite(err);
    });
  });
  PipeReader r(pipe);
  auto id = SaveUnpacked_Streaming(ctx, IndexFile, r);
  // A save that ended before the whole document was read releases the writer.
  pipe.CloseRead();
  // After this no Finalize still runs on idx, and the caller may set its ID or close it.
  finalizer.join();
  return id;
}

// Stops at the first failure. Stores saved before it keep their IDs, so a later call skips them
// and takes up the rest.
Error Repository::saveIndex(const Context& ctx, const std::vector<index::IndexPtr>& stores) {
  for (const index::IndexPtr& s : stores) {
    // Saved meanwhile by another call. A final store without its file's ID was not:
    // its upload failed or was abandoned, and it is saved again.
    auto saved = index::Saved(*s);
    if (!saved) return saved.error();
    if (*saved) continue;
    auto id = saveOneIndex(ctx, *s);
    if (!id) return id.error();
    // A store of the master index knows the file that holds it: an index written later
    // in this process that takes entries out must supersede that file too.
    if (Error e = s->SetID(*id)) return e;
  }
  return {};
}

Error Repository::SaveIndex(const Context& ctx) {
  // Taken before the stores are listed: otherwise two calls could both find the same store unsaved
  // and write it twice.
  lib::sync::MutexLock l(saveIndexMu_);
  auto stores = idx_->NotFinalIndexes();
  if (!stores) return stores.error();
  return saveIndex(ctx, *stores);
}

Error Repository::SaveFullIndex(const Context& ctx) {
  lib::sync::MutexLock l(saveIndexMu_);
  auto stores = idx_->FullIndexes();
  if (!stores) return stores.error();
  return saveIndex(ctx, *stores);
}

// The store returned is not yet part of the master index: the caller must insert or close it.
Result<index::IndexPtr> Repository::loadSingleIndex(const Context& ctx, const engine1::ID& id, int64_t size) {
  auto rd = LoadAndDecrypt_Streaming(ctx, IndexFile, id, size);
  if (!rd) return lib::Fail(Wrapf(rd.error(), "Load(<index/%s>)", id.Str()));
  auto store = idx_->Decode(std::move(*rd));
  if (!store) return lib::Fail(Wrapf(store.error(), "Decode(<index/%s>)", id.Str()));
  // A store without its file's ID could not be superseded or cleaned up later: the
  // load fails instead.
  if (Error err = (*store)->SetID(id)) {
    (*store)->Close().Ignore();
    return lib::Fail(Wrapf(err, "SetID(<index/%s>)", id.Str()));
  }
  return store;
}

namespace {

// Reports each write as complete, so Finalize can run on a store whose document nobody needs.
class Discard final : public lib::io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> b) override { return b.size(); }
};

}  // namespace

// Loads the files in parallel, then gathers the IDs they supersede, and only then inserts the
// stores. The files finish in no fixed order, so whether one is superseded is known only when all
// are read.
Error Repository::LoadIndex(const Context& ctx, const std::function<void(const engine1::ID&, const Error&)>& onDamaged) {
  // Guards loaded and also keeps calls of onDamaged one at a time.
  lib::sync::Mutex mu;
  std::vector<index::IndexPtr> loaded;
  // A file is held whole while its stores are decoded: many large files loading side by
  // side would hold them all at once.
  lib::sync::ByteBudget held(indexLoadBytes_);
  Error err = StatFilesInParallel(ctx, *be_, IndexFile, kIndexLoaders,
                                  [&](const Context& c, const engine1::ID& id, int64_t size) -> Error {
                                    // A negative size counts as 0; cast as it is, -1 would become
                                    // the largest uint64_t and ask for an impossible share of the
                                    // budget.
                                    const auto bytes = static_cast<uint64_t>(std::max<int64_t>(size, 0));
                                    if (!held.Take(c, bytes)) return c.Err();
                                    // Returns exactly the bytes taken, on each way out of the
                                    // callback.
                                    struct GiveBack {
                                      lib::sync::ByteBudget& b;
                                      uint64_t n;
                                      ~GiveBack() { b.Give(n); }
                                    } giveBack{held, bytes};
                                    auto store = loadSingleIndex(c, id, size);
                                    if (!store) {
                                      // Only damage, with a handler to hear of it and the context
                                      // still live, lets the load go on without the file.
                                      if (!onDamaged || c.Err() || !IsDamaged(store.error())) return store.error();
                                      lib::sync::MutexLock l(mu);
                                      onDamaged(id, store.error());
                                      return {};
                                    }
                                    if (Error e = c.Err()) {
                                      (*store)->Close().Ignore();
                                      return e;
                                    }
                                    lib::sync::MutexLock l(mu);
                                    loaded.push_back(std::move(*store));
                                    return {};
                                  });
  std::set<engine1::ID> superseded;
  for (const index::IndexPtr& s : loaded) {
    if (err) break;
    auto list = s->Supersedes();
    if (!list) {
      err = list.error();
      break;
    }
    superseded.insert((*list)->begin(), (*list)->end());
  }
  // Runs on after an error too, since the stores not yet inserted must still be closed.
  for (index::IndexPtr& s : loaded) {
    if (err) {
      s->Close().Ignore();
      continue;
    }
    auto id = s->ID();
    if (id && superseded.contains(*id)) {
      s->Close().Ignore();
      // An empty store takes the place of a superseded one and carries its file's ID: the old
      // entries no longer count, but the master index still knows the file. If C supersedes A, A's
      // store is swapped and C's goes in as loaded.
      auto stand = idx_->NewStore();
      if (!stand) {
        err = stand.error();
        continue;
      }
      Discard nowhere;
      if (Error e = (*stand)->Finalize(nowhere)) err = e;
      if (Error e = (*stand)->SetID(*id)) err = err ? err : e;
      s = std::move(*stand);
    }
    idx_->Insert(std::move(s));
  }
  return err;
}

Result<size_t> Repository::IndexUnlistedPacks(const Context& ctx,
                                              const std::function<void(const engine1::ID&, const Error&)>& onUnreadable) {
  // Filled before the workers start and only read by them, so it needs no lock.
  std::set<engine1::ID> listed;
  if (Error err = idx_->Each(ctx, [&](const Context&, const PackedBlob& pb) -> Error {
        listed.insert(pb.PackID);
        return {};
      })) {
    return lib::Fail(err);
  }
  lib::sync::Mutex mu;
  std::atomic<size_t> entered{0};
  Error err = StatFilesInParallel(ctx, *be_, DataFile, kIndexLoaders,
                                  [&](const Context& c, const engine1::ID& pack, int64_t) -> Error {
                                    if (listed.contains(pack)) return {};
                                    auto got = ListCheckedPack(c, pack);
                                    if (!got) {
                                      // A read cut off by cancelling says nothing about the pack,
                                      // so it is not reported as unreadable.
                                      if (c.Err()) return c.Err();
                                      lib::sync::MutexLock l(mu);
                                      if (onUnreadable) onUnreadable(pack, got.error());
                                      return {};
                                    }
                                    // Unlike an unreadable pack, a failure to enter its blobs
                                    // makes the whole call fail.
                                    if (Error e = storeBlobEntries(pack, got->blobs)) return e;
                                    entered++;
                                    return {};
                                  });
  if (err) return lib::Fail(err);
  // Counts packs, not blobs: of 10 in the folder, with 7 indexed and 1 unreadable, it gives 2.
  return entered.load();
}

// Writes one new index file without the dropped entries and returns its ID with the IDs of the
// files it supersedes. Those files are not removed here.
Result<std::pair<engine1::ID, std::vector<engine1::ID>>> Repository::SupersedeIndexLeavingOut(
    const Context& ctx, const std::function<bool(const PackedBlob&)>& drop) {
  // The rebuild asks which entries to keep, hence the negation.
  auto rebuilt = idx_->RebuildIndexOfEntries(ctx, [&](const PackedBlob& pb) { return !drop(pb); });
  if (!rebuilt) return lib::Fail(rebuilt.error());
  index::IndexPtr fresh = *rebuilt;
  struct CloseAtEnd {
    index::IndexPtr& s;
    ~CloseAtEnd() { s->Close().Ignore(); }
  } closeAtEnd{fresh};
  // Read before the store is written out: the list that the new file carries.
  auto superseded = fresh->Supersedes();
  if (!superseded) return lib::Fail(superseded.error());
  // Copied, because the store is closed on return.
  std::vector<engine1::ID> old = **superseded;
  auto saved = saveOneIndex(ctx, *fresh);
  if (!saved) return lib::Fail(saved.error());
  return std::pair{*saved, std::move(old)};
}

// A copy is named by pack, blob ID, type and offset together, so the same blob in another pack, or
// elsewhere in the same one, keeps its entry. Returns the superseded index files.
Result<std::vector<engine1::ID>> Repository::TakeOutOfIndex(const Context& ctx, const std::vector<PackedBlob>& copies) {
  std::set<std::tuple<engine1::ID, engine1::ID, BlobType, uint64_t>> drop;
  std::set<engine1::ID> packs;
  for (const PackedBlob& pb : copies) {
    drop.emplace(pb.PackID, pb.ID, pb.Type, pb.Offset);
    packs.insert(pb.PackID);
  }
  auto saved = SupersedeIndexLeavingOut(
      ctx, [&](const PackedBlob& pb) { return drop.contains({pb.PackID, pb.ID, pb.Type, pb.Offset}); });
  if (!saved) return lib::Fail(saved.error());
  // Reached only once the new index is saved, so a failed save leaves the pack indexes untouched.
  // Without copies the index is still rewritten, but no pack index is looked for.
  if (!packs.empty()) {
    RepositoryAccess access(*this);
    if (Error err = packindex::RemovePackIndexesNaming(ctx, access, packs)) return lib::Fail(err);
  }
  return std::move(saved->second);
}

}  // namespace engine1::repository
