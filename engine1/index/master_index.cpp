/*
 * Keeps the index stores of a repository in one ordered list and answers look-ups by walking it
 * from the front, so that an earlier store's copy of a blob wins over a later one's. Before a
 * final store is asked for a single blob, its filter is tried, which rules out most stores that
 * lack the blob. New entries go to an open store with room, or to a fresh one appended to the
 * list. idxMutex_ guards the list: look-ups share it, while changes, full walks and the collecting
 * of stores to save hold it alone. filterMu_ is taken inside it, while a filter is built.
 */
#include "engine1/index/master_index.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "lib/fmt/sprintf.h"

namespace engine1::index {

std::string ErrBlobNotFoundInAnyIndex::Text() const {
  return lib::fmt::Sprintf("<%s/%s> not present in any index", Type == TreeBlob ? "tree" : "chunk", ID.Str());
}

// The ID is read only once the store is known to be final, so an open store gives false whatever
// its ID call would say.
Result<bool> Saved(indexcommon::Index& idx) {
  auto final = idx.Final();
  if (!final) return lib::Fail(final.error());
  if (!*final) return false;
  // A store is final from the moment its document is written out, before the upload
  // that may fail or be abandoned; only the file's ID says that it was stored.
  auto id = idx.ID();
  if (!id) return lib::Fail(id.error());
  return !id->IsNull();
}

namespace {

constexpr int kFilterProbes = 7;

// Mixed all the same, so that IDs that are not hashes (made up by a test, a damaged
// file) still spread over the filter.
uint64_t Word(const engine1::ID& id, size_t at) {
  // Copied rather than read through a cast pointer, since the bytes at this place need not be
  // aligned for a 64-bit read. The callers pass 0 and 8, so the first 16 bytes of an ID decide all
  // its probes.
  uint64_t w;
  std::memcpy(&w, id.data() + at, sizeof w);
  // Each shift-and-xor and each product with an odd constant can be undone, so two different words
  // never mix to the same value.
  w ^= w >> 30;
  w *= 0xbf58476d1ce4e5b9u;
  w ^= w >> 27;
  w *= 0x94d049bb133111ebu;
  return w ^ (w >> 31);
}

}  // namespace

StoreFilter::StoreFilter(uint64_t entries) {
  // Rounded up to whole words: 500 entries need 5000 bits, which take 79 words or 5056 bits. The
  // floor of one word keeps Bit in range for an empty store, whose filter then says no to every
  // ID.
  words_.assign(std::max<uint64_t>(1, (entries * 10 + 63) / 64), 0);
  bits_ = words_.size() * 64;
}

// Probe i of an ID: a bit from 0 to bits_, taken from the high half of a 128-bit
// product (an even spread without a division).
uint64_t StoreFilter::Bit(uint64_t h1, uint64_t h2, int i) const {
  // The sum may wrap around 64 bits, which does no harm as Add and MayHold wrap alike.
  const uint64_t h = h1 + static_cast<uint64_t>(i) * h2;
  // As h is below 2^64, the result is below bits_: with 5056 bits, an h of 2^63 gives bit 2528.
  return static_cast<uint64_t>((static_cast<unsigned __int128>(h) * bits_) >> 64);
}

void StoreFilter::Add(const engine1::ID& id) {
  // The step is made odd so that it is never 0, which would put all seven probes on one bit.
  // MayHold must derive both words in the same way, or it would deny IDs that were added.
  const uint64_t h1 = Word(id, 0), h2 = Word(id, 8) | 1;
  for (int i = 0; i < kFilterProbes; ++i) {
    const uint64_t bit = Bit(h1, h2, i);
    words_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

bool StoreFilter::MayHold(const engine1::ID& id) const {
  const uint64_t h1 = Word(id, 0), h2 = Word(id, 8) | 1;
  for (int i = 0; i < kFilterProbes; ++i) {
    const uint64_t bit = Bit(h1, h2, i);
    // Add sets all seven bits and nothing clears one, so a single clear bit proves that the ID was
    // not added.
    if (!(words_[bit / 64] & (uint64_t{1} << (bit % 64)))) return false;
  }
  return true;
}

// Both lists grow together because mayHold finds the filter of a store by the store's position.
void MasterIndex::appendLocked(IndexPtr idx) {
  idx_.push_back(std::move(idx));
  filters_.emplace_back();
}

bool MasterIndex::mayHold(size_t i, indexcommon::Index& idx, const engine1::ID& id) {
  FilterPlace& place = filters_[i];
  // Acquire pairs with the release store below: whoever sees the pointer also sees the finished
  // bits behind it.
  if (const StoreFilter* f = place.filter.load(std::memory_order_acquire)) return f->MayHold(id);
  if (place.unfilterable.load(std::memory_order_relaxed)) return true;
  auto final = idx.Final();
  // An open store can still gain entries that a filter made now would deny. A failed Final is not
  // reported here; the store is simply asked.
  if (!final || !*final) return true;
  // Look-ups share idxMutex_, so several can get here at once for one store. One builds the
  // filter; the others wait and find the outcome in the checks that follow.
  lib::sync::MutexLock l(filterMu_);
  if (const StoreFilter* f = place.filter.load(std::memory_order_acquire)) return f->MayHold(id);
  if (place.unfilterable.load(std::memory_order_relaxed)) return true;
  auto n = idx.Length();
  // If Length failed, the walk is skipped and its error takes the same path as a failed walk.
  auto made = std::make_unique<StoreFilter>(n ? *n : 0);
  Error err = n ? idx.Each(Context::Background(), [&](const Context&, const PackedBlob& pb) -> Error {
    made->Add(pb.ID);
    return {};
  })
                : n.error();
  if (err) {
    // Asked every time, as before there were filters.
    place.unfilterable.store(true, std::memory_order_relaxed);
    return true;
  }
  // Owned first, published second. The filter is not replaced afterwards, so the bare pointer
  // stays good as long as its place.
  place.owned = std::move(made);
  place.filter.store(place.owned.get(), std::memory_order_release);
  return place.owned->MayHold(id);
}

void MasterIndex::Insert(IndexPtr idx) {
  std::unique_lock l(idxMutex_);
  appendLocked(std::move(idx));
}

Result<IndexPtr> MasterIndex::NewStore() {
  auto s = ist_->NewEmpty();
  if (!s) return lib::Fail(s.error());
  return IndexPtr(std::move(*s));
}

Result<IndexPtr> MasterIndex::Decode(std::unique_ptr<lib::io::ReadCloser> rd) { return ist_->NewDecode(std::move(rd)); }

Error MasterIndex::Store(const PackedBlob& pb) { return StoreMany(std::span<const PackedBlob>(&pb, 1)); }

Error MasterIndex::StoreMany(std::span<const PackedBlob> pbs) {
  if (pbs.empty()) return {};
  std::unique_lock l(idxMutex_);
  indexcommon::Index* into = nullptr;
  for (const IndexPtr& idx : idx_) {
    auto final = idx->Final();
    if (!final) return final.error();
    if (*final) continue;
    auto n = idx->Length();
    if (!n) return n.error();
    // The bound is tested only here, before the run starts, and not per blob. With a bound of 4, a
    // store of 3 entries takes a run of 3 and ends with 6.
    if (*n >= pieceEntries_) continue;
    into = idx.get();
    break;
  }
  std::span<const PackedBlob> rest = pbs;
  if (!into) {
    auto fresh = ist_->NewEmpty();
    if (!fresh) return fresh.error();
    // The first blob is tried before the store joins the list, so a refusal leaves the list as it
    // was.
    if (Error err = (*fresh)->Store(pbs.front())) {
      // The new store did not take the blob: it is not kept (and releases what it holds).
      (*fresh)->Close().Ignore();
      return err;
    }
    appendLocked(std::move(*fresh));
    into = idx_.back().get();
    rest = pbs.subspan(1);
  }
  for (const PackedBlob& pb : rest) {
    // A failure here does not undo the run: the blobs before it stay recorded, and no token is
    // sent.
    if (Error err = into->Store(pb)) return err;
  }
  auto n = into->Length();
  // The blobs are in by now, so a failing Length only costs the wake-up and is not returned. If a
  // token is already waiting, one wake-up serves for both.
  if (n && *n >= pieceEntries_) filled_.TrySend(1);
  return {};
}

// Takes no lock, so blobs can be stored while the saver waits.
bool MasterIndex::WaitForFilledStore(const Context& ctx) {
  auto got = filled_.Recv(ctx);
  return got && got->has_value();
}

Result<PackedBlob> MasterIndex::LookupAny(const engine1::ID& id, BlobType t) {
  std::shared_lock l(idxMutex_);
  for (size_t i = 0; i < idx_.size(); ++i) {
    const IndexPtr& idx = idx_[i];
    if (!mayHold(i, *idx, id)) continue;
    auto pb = idx->LookupAny(id, t);
    // LookupAny of a store gives one copy of its choosing. When that lies in a doubted pack, all
    // the store's copies are fetched and the first in an undoubted pack is taken; if there is
    // none, the search moves on to the next store.
    if (pb && doubted_.contains(pb->PackID)) {
      auto all = idx->LookupAll(id, t);
      if (!all) return lib::Fail(all.error());
      auto sound = std::find_if(all->begin(), all->end(), [&](const PackedBlob& c) { return !doubted_.contains(c.PackID); });
      if (sound == all->end()) continue;
      return *sound;
    }
    if (pb) return pb;
    // Only "not found" lets the search go on. Any other error ends it, since the blob may well be
    // in the store that could not answer.
    if (pb.error() == indexcommon::ErrItemNotFound()) continue;
    return lib::Fail(pb.error());
  }
  return lib::Fail(lib::errors::Make<ErrBlobNotFoundInAnyIndex>(id, t));
}

void MasterIndex::Doubt(const std::set<engine1::ID>& packs) {
  // Held alone, because look-ups read doubted_ under the shared lock.
  std::unique_lock l(idxMutex_);
  doubted_.insert(packs.begin(), packs.end());
}

bool MasterIndex::Doubted(const engine1::ID& pack) const {
  std::shared_lock l(idxMutex_);
  return doubted_.contains(pack);
}

// Asks every store, without the filters, and joins the copies in list order. No copy at all is an
// error, unlike in ListPack, where an unknown pack gives an empty list.
Result<std::vector<PackedBlob>> MasterIndex::LookupAll(const engine1::ID& id, BlobType t) {
  std::shared_lock l(idxMutex_);
  std::vector<PackedBlob> out;
  for (const IndexPtr& idx : idx_) {
    auto all = idx->LookupAll(id, t);
    if (!all) {
      if (all.error() == indexcommon::ErrItemNotFound()) continue;
      return lib::Fail(all.error());
    }
    out.insert(out.end(), all->begin(), all->end());
  }
  if (out.empty()) return lib::Fail(lib::errors::Make<ErrBlobNotFoundInAnyIndex>(id, t));
  return out;
}

Result<std::vector<PackedBlob>> MasterIndex::ListPack(const engine1::ID& pack) {
  std::shared_lock l(idxMutex_);
  for (const IndexPtr& idx : idx_) {
    auto list = idx->ListPack(pack);
    if (!list) return lib::Fail(list.error());
    // The first store with entries of the pack answers alone. This relies on a pack's entries
    // lying together in one store, as StoreMany puts them when given a whole pack.
    if (!list->empty()) return list;
  }
  return std::vector<PackedBlob>{};
}

Error MasterIndex::Each(const Context& ctx, const EachFunc& fn) {
  std::unique_lock l(idxMutex_);
  for (const IndexPtr& idx : idx_) {
    if (Error err = idx->Each(ctx, fn)) return err;
  }
  return {};
}

Result<std::vector<IndexPtr>> MasterIndex::NotFinalIndexes() {
  std::unique_lock l(idxMutex_);
  std::vector<IndexPtr> out;
  for (const IndexPtr& idx : idx_) {
    auto saved = Saved(*idx);
    if (!saved) return lib::Fail(saved.error());
    if (!*saved) out.push_back(idx);
  }
  return out;
}

Result<std::vector<IndexPtr>> MasterIndex::FullIndexes() {
  std::unique_lock l(idxMutex_);
  std::vector<IndexPtr> out;
  for (const IndexPtr& idx : idx_) {
    auto final = idx->Final();
    if (!final) return lib::Fail(final.error());
    if (*final) {
      // A store whose save failed or was abandoned is due again at once.
      auto saved = Saved(*idx);
      if (!saved) return lib::Fail(saved.error());
      if (!*saved) out.push_back(idx);
      continue;
    }
    auto n = idx->Length();
    if (!n) return lib::Fail(n.error());
    // Tested before the store's own rule, so a store that is both large and old is listed once.
    if (*n >= pieceEntries_) {
      out.push_back(idx);
      continue;
    }
    auto full = idx->Full();
    if (!full) return lib::Fail(full.error());
    if (*full) out.push_back(idx);
  }
  return out;
}

Result<IndexPtr> MasterIndex::RebuildIndex(const Context& ctx, const IsPackAllowedFunc& allowed) {
  return RebuildIndexOfEntries(ctx, [&](const PackedBlob& pb) { return allowed(pb.PackID); });
}

// Copies the allowed entries of every store, open ones included, into a new store that is returned
// open and not inserted. The lock is held throughout, so allowed must not call the master index.
Result<IndexPtr> MasterIndex::RebuildIndexOfEntries(const Context& ctx, const IsEntryAllowedFunc& allowed) {
  std::unique_lock l(idxMutex_);
  auto fresh = ist_->NewEmpty();
  if (!fresh) return lib::Fail(fresh.error());
  IndexPtr out = std::move(*fresh);
  // Until it is returned, the new store belongs to this call, so each failure from here on closes
  // it.
  auto fail = [&](Error err) -> Result<IndexPtr> {
    out->Close().Ignore();
    return lib::Fail(std::move(err));
  };
  for (const IndexPtr& idx : idx_) {
    if (Error err = ctx.Err()) return fail(err);
    Error err = idx->Each(ctx, [&](const Context&, const PackedBlob& pb) -> Error {
      if (!allowed(pb)) return {};
      return out->Store(pb);
    });
    if (err) return fail(err);
    // Only a stored file can be superseded.
    auto saved = Saved(*idx);
    if (!saved) return fail(saved.error());
    if (!*saved) continue;
    auto id = idx->ID();
    if (!id) return fail(id.error());
    // Recorded even if none of the file's entries were allowed: a file whose entries are all
    // dropped is superseded too.
    if (Error e = out->AddToSupersedes({*id})) return fail(e);
  }
  return out;
}

Error MasterIndex::Close() {
  std::unique_lock l(idxMutex_);
  Error last;
  for (const IndexPtr& idx : idx_) {
    // A failure does not stop the loop, so the stores after it are closed as well.
    if (Error err = idx->Close()) last = err;
  }
  return last;
}

}  // namespace engine1::index
