/*
 * Keeps an index of blobs in memory: which pack holds each blob, and at what offset and length.
 * Entries come in through Store, or from the decoder of a saved index; the first copy of a blob
 * goes to the table of its type and later copies go to a plain list. Walks and the writer read
 * these in one fixed order: data, tree, copies. The outer methods take the mutex, exclusively to
 * change entries and shared to read them, while the helpers named Locked or Unlocked rely on their
 * caller. Once the index is final, Store refuses new entries.
 */
#include "engine1/index/memoryidx/memoryidx.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "lib/fmt/sprintf.h"

namespace engine1::index::memoryidx {

namespace {

size_t HashOf(const engine1::ID& id) {
  // IDs are SHA-256 digests: their first bytes are already well mixed.
  uint64_t h;
  std::memcpy(&h, id.bytes.data(), sizeof h);
  return static_cast<size_t>(h);
}

// TableFor takes every type but data for a tree, so a type from outside must pass this test before
// it gets there.
bool ValidType(BlobType t) { return t == DataBlob || t == TreeBlob; }

}  // namespace

// ---- EntryTable

bool EntryTable::Insert(const Entry& e) {
  // At least a quarter of the slots stay empty, which is what ends the probe loops here and in
  // Find. With 1024 slots the 769th entry makes the table grow, as 769 * 4 = 3076 exceeds 3072.
  // Growing moves the slots, so it must come before the mask and the slot are worked out.
  if ((n_ + 1) * 4 > slots_.size() * 3) Grow();
  const size_t mask = slots_.size() - 1;
  size_t i = HashOf(e.id) & mask;
  while (uint32_t s = slots_[i]) {
    if (At(s - 1).id == e.id) return false;
    i = (i + 1) & mask;
  }
  // A block is added just when n_ is a multiple of 4096. Full blocks are never moved, so a pointer
  // from Find outlives later inserts. Entry 5000 lies in block 1 at place 904.
  if ((n_ & (kBlock - 1)) == 0) blocks_.push_back(std::make_unique_for_overwrite<Entry[]>(kBlock));
  blocks_[n_ >> kBlockBits][n_ & (kBlock - 1)] = e;
  slots_[i] = static_cast<uint32_t>(++n_);
  return true;
}

const EntryTable::Entry* EntryTable::Find(const engine1::ID& id) const {
  // Before the first insert there are no slots, and the mask would wrap around and index past the
  // empty vector.
  if (n_ == 0) return nullptr;
  const size_t mask = slots_.size() - 1;
  size_t i = HashOf(id) & mask;
  while (uint32_t s = slots_[i]) {
    const Entry& e = At(s - 1);
    if (e.id == id) return &e;
    i = (i + 1) & mask;
  }
  return nullptr;
}

// Doubling keeps the slot count a power of two, which masking needs in place of a modulo. Only the
// slots are rebuilt; the entries keep their positions and are already distinct, so no IDs are
// compared.
void EntryTable::Grow() {
  const size_t cap = slots_.empty() ? 1024 : slots_.size() * 2;
  slots_.assign(cap, 0);
  const size_t mask = cap - 1;
  for (size_t p = 0; p < n_; p++) {
    size_t i = HashOf(At(p).id) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(p + 1);
  }
}

size_t EntryTable::MemoryBytes() const {
  return blocks_.size() * kBlock * sizeof(Entry) + slots_.capacity() * sizeof(uint32_t) +
         blocks_.capacity() * sizeof(void*);
}

// ---- Index

Index::Index(std::shared_ptr<lib::clock::Clock> clock) : clock_(std::move(clock)), created_(clock_->Monotonic()) {}

EntryTable& Index::TableFor(BlobType t) { return t == DataBlob ? data_ : tree_; }

const EntryTable* Index::TableOrNull(BlobType t) const {
  if (t == DataBlob) return &data_;
  if (t == TreeBlob) return &tree_;
  return nullptr;
}

// A pack's number is its position in packs_, so the map and the list must grow together and
// nothing may be taken out of the list.
uint32_t Index::PackNumber(const engine1::ID& pack) {
  auto [it, added] = packNumbers_.try_emplace(pack, static_cast<uint32_t>(packs_.size()));
  if (added) packs_.push_back(pack);
  return it->second;
}

PackedBlob Index::Expand(const EntryTable::Entry& e, BlobType t) const {
  if (e.pack == EntryTable::kWide) {
    const Wide& w = wide_[e.offset];
    return PackedBlob{w.pack, e.id, w.length, w.offset, t};
  }
  return PackedBlob{packs_[e.pack], e.id, e.length, e.offset, t};
}

Error Index::StoreUnlocked(const PackedBlob& pb) {
  if (!ValidType(pb.Type)) return lib::errors::Errorf("invalid blob type %d", pb.Type.value);
  EntryTable& table = TableFor(pb.Type);
  // The first entry stays as it is. A further copy is kept whole in dups_, even when it equals the
  // first, so no stored location is dropped.
  if (table.Find(pb.ID)) {
    dups_.push_back(pb);
    return {};
  }
  EntryTable::Entry e{pb.ID, pb.Offset, 0, 0};
  // A length of 4294967295 still fits an entry; 4294967296 goes to the wide list. Pack numbers
  // stop short of kWide, so a real number cannot be taken for the marker.
  if (pb.Length <= UINT32_MAX && packs_.size() < EntryTable::kWide - 1) {
    e.pack = PackNumber(pb.PackID);
    e.length = static_cast<uint32_t>(pb.Length);
  } else {
    // Lengths beyond 32 bits do not occur in packs written by this system, but an index
    // file may say so; such an entry keeps its full form aside.
    e.pack = EntryTable::kWide;
    e.offset = wide_.size();
    wide_.push_back(Wide{pb.PackID, pb.Offset, pb.Length});
  }
  table.Insert(e);
  return {};
}

Error Index::Store(const PackedBlob& pb) {
  std::unique_lock l(m_);
  if (meta_.final) return lib::errors::New("store new item in finalized index");
  return StoreUnlocked(pb);
}

void Index::MarkDecoded(std::vector<engine1::ID> supersedes) {
  meta_.supersedes = std::move(supersedes);
  meta_.final = true;
}

// Answers with the copy stored first. A type that has no table is a caller's error and panics,
// while an unknown ID is an ordinary error.
Result<PackedBlob> Index::LookupAny(const engine1::ID& id, BlobType t) {
  std::shared_lock l(m_);
  const EntryTable* table = TableOrNull(t);
  if (!table) engine1::Panic("bad type");
  const EntryTable::Entry* e = table->Find(id);
  if (!e) return lib::Fail(indexcommon::ErrItemNotFound());
  return Expand(*e, t);
}

Result<std::vector<PackedBlob>> Index::LookupAll(const engine1::ID& id, BlobType t) {
  std::shared_lock l(m_);
  const EntryTable* table = TableOrNull(t);
  if (!table) engine1::Panic("bad type");
  std::vector<PackedBlob> out;
  const EntryTable::Entry* e = table->Find(id);
  if (!e) return out;
  out.push_back(Expand(*e, t));
  // Copies have no table of their own, so this is a scan of the whole list. It can be skipped for
  // an ID the table lacks, since a copy is only recorded once a first entry exists.
  for (const PackedBlob& d : dups_) {
    if (d.Type == t && d.ID == id) out.push_back(d);
  }
  return out;
}

// EntryAtLocked must follow the same order as this walk, or the written document would no longer
// match it.
Error Index::WalkLocked(const Context& ctx, const EachFunc& fn) const {
  for (BlobType t : {DataBlob, TreeBlob}) {
    const EntryTable& table = t == DataBlob ? data_ : tree_;
    for (size_t i = 0; i < table.size(); i++) {
      if (Error err = ctx.Err()) return err;
      if (Error err = fn(ctx, Expand(table.At(i), t))) return err;
    }
  }
  for (const PackedBlob& d : dups_) {
    if (Error err = ctx.Err()) return err;
    if (Error err = fn(ctx, d)) return err;
  }
  return {};
}

Error Index::Each(const Context& ctx, const EachFunc& fn) {
  // The lock is held while fn runs, so fn must not call methods of this index that take it again.
  std::shared_lock l(m_);
  return WalkLocked(ctx, fn);
}

Result<std::vector<PackedBlob>> Index::ListPack(const engine1::ID& pack) {
  std::shared_lock l(m_);
  return storemeta::ListPackOf([&](const auto& fn) { return WalkLocked(Context::Background(), [&](const Context&, const PackedBlob& pb) { return fn(pb); }); }, pack);
}

Result<std::set<engine1::ID>> Index::Packs() {
  std::shared_lock l(m_);
  return storemeta::PacksOf([&](const auto& fn) { return WalkLocked(Context::Background(), [&](const Context&, const PackedBlob& pb) { return fn(pb); }); });
}

Result<uint64_t> Index::Length() {
  std::shared_lock l(m_);
  return static_cast<uint64_t>(data_.size() + tree_.size() + dups_.size());
}

Result<bool> Index::Full() {
  std::shared_lock l(m_);
  // Further copies are left out: a blob stored in three packs counts once.
  const size_t n = data_.size() + tree_.size();
  const auto age = clock_->Elapsed(created_);
  return storemeta::IsFull(n, age);
}

// With 3 data and 2 tree entries, position 4 is tree entry 1 and position 5 is the first copy.
PackedBlob Index::EntryAtLocked(size_t pos) const {
  if (pos < data_.size()) return Expand(data_.At(pos), DataBlob);
  pos -= data_.size();
  if (pos < tree_.size()) return Expand(tree_.At(pos), TreeBlob);
  return dups_[pos - tree_.size()];
}

Error Index::WriteLocked(lib::io::Writer& w) const {
  // Packs in the order the walk first meets them, the blobs of a pack in walk order;
  // the grouping is held as two numbers an entry (walk positions and pack numbers), and
  // the document is written a pack at a time, so that a store of a first backup's
  // hundreds of thousands of entries is not held once more as records and once more as
  // text while it is written.
  const size_t total = data_.size() + tree_.size() + dups_.size();
  std::unordered_map<engine1::ID, uint32_t> otherPacks;  // packs of wide entries and copies
  std::vector<engine1::ID> otherIDs;
  // This method may not extend packNumbers_, so packs known only from wide entries or copies get
  // numbers that follow on from packs_: with 3 packs there, the first such pack is number 3.
  // packID turns both ranges back into IDs.
  auto numberOf = [&](const engine1::ID& pack) -> uint32_t {
    if (auto it = packNumbers_.find(pack); it != packNumbers_.end()) return it->second;
    auto [it, added] = otherPacks.try_emplace(pack, static_cast<uint32_t>(packs_.size() + otherIDs.size()));
    if (added) otherIDs.push_back(pack);
    return it->second;
  };
  auto packID = [&](uint32_t n) -> const engine1::ID& {
    return n < packs_.size() ? packs_[n] : otherIDs[n - packs_.size()];
  };
  std::vector<uint32_t> packOf(total);
  for (size_t pos = 0; pos < total; pos++) {
    const EntryTable::Entry* e = pos < data_.size()                  ? &data_.At(pos)
                                 : pos < data_.size() + tree_.size() ? &tree_.At(pos - data_.size())
                                                                     : nullptr;
    // Ordinary entries already carry their number, which spares them a hash lookup.
    if (e && e->pack != EntryTable::kWide) {
      packOf[pos] = e->pack;
      continue;
    }
    packOf[pos] = numberOf(EntryAtLocked(pos).PackID);
  }
  // Every pack is checked before the document is begun, so this error leaves nothing in the
  // writer.
  for (size_t pos = 0; pos < total; pos++) {
    if (packID(packOf[pos]).IsNull()) {
      return lib::errors::Errorf("unable to serialize index: pack for blob %v hasn't been written yet",
                                 EntryAtLocked(pos).ID.String());
    }
  }
  // Each pack's rank in order of first appearance, then the walk positions sorted
  // stably by it.
  constexpr uint32_t kUnranked = UINT32_MAX;
  std::vector<uint32_t> rank(packs_.size() + otherIDs.size(), kUnranked);
  std::vector<uint32_t> byRank;  // pack number of each rank
  for (uint32_t n : packOf) {
    if (rank[n] == kUnranked) {
      rank[n] = static_cast<uint32_t>(byRank.size());
      byRank.push_back(n);
    }
  }
  // A counting sort. For pack numbers 5, 2, 5, 7 the ranks are 0, 1, 0, 2, start becomes 0, 2, 3,
  // 4 and order becomes 0, 2, 1, 3: the pack of rank r owns order from start[r] up to start[r +
  // 1].
  std::vector<size_t> start(byRank.size() + 1, 0);
  for (uint32_t n : packOf) start[rank[n] + 1]++;
  for (size_t r = 0; r < byRank.size(); r++) start[r + 1] += start[r];
  std::vector<uint32_t> order(total);
  {
    // The fill moves a copy forward, because start is still needed as the bounds of each pack
    // below.
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t pos = 0; pos < total; pos++) order[next[rank[packOf[pos]]]++] = static_cast<uint32_t>(pos);
  }
  packOf = {};
  rank = {};

  indexcommon::IndexDocumentWriter doc(w, meta_.supersedes);
  indexcommon::PackJSON pack;
  for (size_t r = 0; r < byRank.size(); r++) {
    pack.ID = packID(byRank[r]);
    pack.Blobs.clear();
    for (size_t i = start[r]; i < start[r + 1]; i++) {
      PackedBlob pb = EntryAtLocked(order[i]);
      pack.Blobs.push_back(indexcommon::BlobJSON{pb.ID, pb.Type, pb.Offset, pb.Length});
    }
    if (Error err = doc.Pack(&pack)) return err;
  }
  return doc.End();
}

Error Index::Encode(lib::io::Writer& w) {
  std::shared_lock l(m_);
  return WriteLocked(w);
}

Error Index::Finalize(lib::io::Writer& w) {
  std::unique_lock l(m_);
  // Set under the same exclusive lock as the writing, so no entry can slip in between. It stays
  // set when the writing fails.
  meta_.final = true;
  return WriteLocked(w);
}

Error Index::AddToSupersedes(const std::vector<engine1::ID>& ids) {
  std::unique_lock l(m_);
  return meta_.AddToSupersedes(ids);
}

Result<std::vector<engine1::ID>*> Index::Supersedes() { return &meta_.supersedes; }

Result<bool> Index::Final() {
  std::shared_lock l(m_);
  return meta_.final;
}

Result<engine1::ID> Index::ID() {
  std::shared_lock l(m_);
  return meta_.ID();
}

Error Index::SetID(const engine1::ID& id) {
  std::unique_lock l(m_);
  return meta_.SetID(id);
}

size_t Index::MemoryBytes() const {
  std::shared_lock l(m_);
  return data_.MemoryBytes() + tree_.MemoryBytes() + dups_.capacity() * sizeof(PackedBlob) +
         packs_.capacity() * sizeof(engine1::ID) + packNumbers_.size() * 64 + wide_.capacity() * sizeof(Wide);
}

// ---- factory

Result<std::shared_ptr<indexcommon::Index>> MemoryIndexFactory::NewEmpty() {
  return std::shared_ptr<indexcommon::Index>(std::make_shared<Index>(clock_));
}

Result<std::shared_ptr<indexcommon::Index>> MemoryIndexFactory::NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) {
  auto idx = std::make_shared<Index>(clock_);
  auto sup = indexcommon::DecodeJsonIndexStreaming(*rd, [&](const engine1::ID& pack, const indexcommon::BlobJSON& b) {
    return idx->StoreUnlocked(PackedBlob{pack, b.ID, b.Length, b.Offset, b.Type});
  });
  // Closed before the result is looked at, so that a failed decode closes the reader too.
  rd->Close().Ignore();
  if (!sup) return lib::Fail(sup.error());
  // The store becomes final only after the whole document has been decoded; a half-filled one is
  // dropped with its error.
  idx->MarkDecoded(std::move(*sup));
  return std::shared_ptr<indexcommon::Index>(idx);
}

}  // namespace engine1::index::memoryidx
