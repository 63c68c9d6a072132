// The master index: the ordered list of index stores of one open repository, in which
// blobs are looked up (in list order) and into which new blobs are recorded.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <shared_mutex>
#include <span>
#include <vector>

#include "engine1/index/indexcommon/indexcommon.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace engine1::index {

using indexcommon::EachFunc;
using lib::Error;
using lib::Result;
using lib::context::Context;
using IndexPtr = std::shared_ptr<indexcommon::Index>;

// A blob that no index store holds; recognised by its type.
class ErrBlobNotFoundInAnyIndex final : public lib::errors::ErrorBase {
 public:
  ErrBlobNotFoundInAnyIndex(engine1::ID id, BlobType t) : ID(id), Type(t) {}
  // "<tree/01234567> not present in any index" ("chunk" for every type but tree).
  std::string Text() const override;
  engine1::ID ID;
  BlobType Type;
};

using IsPackAllowedFunc = std::function<bool(const engine1::ID& pack)>;
using IsEntryAllowedFunc = std::function<bool(const PackedBlob& entry)>;

// How many entries an open store takes before new packs' entries go to a store of their
// own. Writing a store out composes its whole document, so an unbounded one (a first
// backup of millions of files, all within one store's age) would be held twice over at
// its end; bounded pieces are written out as they fill instead. A pack's entries are
// never split, so a piece holds at most this many plus one pack's.
inline constexpr size_t kStorePieceEntries = 50'000;

// Whether the store is held by a file of the vault: final and given its file's ID.
Result<bool> Saved(indexcommon::Index& idx);

// Which IDs a store of the master index may hold: a Bloom filter over the IDs of a
// final store, whose entries no longer change. A "no" is sure; a "yes" is wrong for
// about one ID in a hundred (ten bits and seven probes an ID), which then costs the
// store's own look-up as before.
class StoreFilter {
 public:
  // Room for entries IDs at about ten bits each.
  explicit StoreFilter(uint64_t entries);
  void Add(const engine1::ID& id);
  bool MayHold(const engine1::ID& id) const;
  size_t MemoryBytes() const { return words_.size() * sizeof(uint64_t); }

 private:
  uint64_t Bit(uint64_t h1, uint64_t h2, int i) const;
  std::vector<uint64_t> words_;
  uint64_t bits_ = 0;
};

class MasterIndex {
 public:
  explicit MasterIndex(std::shared_ptr<IndexFactory> factory) : ist_(std::move(factory)) {}

  void Insert(IndexPtr idx);
  // A new empty store of the factory; not inserted.
  Result<IndexPtr> NewStore();
  // Only decodes; the caller decides whether to Insert the result.
  Result<IndexPtr> Decode(std::unique_ptr<lib::io::ReadCloser> rd);
  Error Store(const PackedBlob& pb);
  // Records the blobs in order under one hold of the lock, as a Store of each would:
  // a pack's blobs go in together, not one lookup-blocking write at a time.
  // Entries go to the first open store that holds fewer than the piece bound.
  Error StoreMany(std::span<const PackedBlob> pbs);
  // Waits until an open store has reached the piece bound since the last call (true),
  // or until the context ends (false).
  bool WaitForFilledStore(const Context& ctx);
  void SetPieceEntries(size_t n) { pieceEntries_ = n; }
  Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t);
  // The one record of the packs a backup has reason to doubt (named suspect by a heal,
  // missing from the storage's listing): from now on LookupAny passes over the copies
  // in them (others are still found), so that what only they hold counts as not stored
  // and no backup deduplicates against it; LookupAll still gives them, for a reader
  // that has nothing better. Packs doubted for any reason stay doubted together.
  void Doubt(const std::set<engine1::ID>& packs);
  bool Doubted(const engine1::ID& pack) const;
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t);
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID& pack);
  // The callback must not call the master index (its lock is held).
  Error Each(const Context& ctx, const EachFunc& fn);
  // The stores not yet stored in a file of their own (open ones, and final ones whose
  // save failed or was abandoned): the same store objects as the master index holds.
  Result<std::vector<IndexPtr>> NotFinalIndexes();
  // The open stores that are full by their own rule or have reached the piece bound,
  // and the final ones not yet stored.
  Result<std::vector<IndexPtr>> FullIndexes();
  Result<IndexPtr> RebuildIndex(const Context& ctx, const IsPackAllowedFunc& allowed);
  // RebuildIndex judging each entry rather than its pack.
  Result<IndexPtr> RebuildIndexOfEntries(const Context& ctx, const IsEntryAllowedFunc& allowed);
  // Closes every store; the error of the last that failed.
  Error Close();

 private:
  // Adds a store to the list with its (empty) filter place; idxMutex_ held for writing.
  void appendLocked(IndexPtr idx);
  // Whether store i (idx) may hold id: false only when its filter says it does not.
  // The filter of a final store is made at its first look-up; a store still open,
  // or one whose entries could not be read, is always asked.
  bool mayHold(size_t i, indexcommon::Index& idx, const engine1::ID& id);

  std::vector<IndexPtr> idx_;
  // One per store of idx_, in the same order; a deque, so that a place stays where it
  // is while stores are added. Set once, from null to the filter, under filterMu_; read
  // under idxMutex_ held for reading, without filterMu_.
  struct FilterPlace {
    std::atomic<const StoreFilter*> filter{nullptr};
    std::atomic<bool> unfilterable{false};
    std::unique_ptr<StoreFilter> owned;
  };
  std::deque<FilterPlace> filters_;
  lib::sync::Mutex filterMu_;
  std::set<engine1::ID> doubted_;
  mutable std::shared_mutex idxMutex_;
  std::shared_ptr<IndexFactory> ist_;
  size_t pieceEntries_ = kStorePieceEntries;
  // One token: a store filled since the saver last looked.
  lib::sync::Channel<char> filled_{1};
};

}  // namespace engine1::index
