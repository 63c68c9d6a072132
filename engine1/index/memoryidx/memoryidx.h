// The memory index store: every entry in the process's memory, one table per blob type
// plus the list of further copies of blobs stored in more than one pack.
#pragma once

#include <memory>
#include <shared_mutex>
#include <vector>

#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1/index/storemeta/storemeta.h"
#include "lib/clock/clock.h"

namespace engine1::index::memoryidx {

using engine1::index::indexcommon::EachFunc;
using lib::Error;
using lib::Result;
using lib::context::Context;

// The first entry of each blob of one type. Entries lie in fixed-size blocks in the order
// stored, found through an open-addressing table of their positions; a pack is held as
// its number in the store's pack list. An entry costs 48 bytes plus a few bytes of table.
class EntryTable {
 public:
  struct Entry {
    engine1::ID id;
    uint64_t offset;
    uint32_t pack;    // kWide: offset is the position in the store's wide list
    uint32_t length;
  };
  static constexpr uint32_t kWide = 0xFFFFFFFF;

  // False when the ID already has an entry (nothing is changed then).
  bool Insert(const Entry& e);
  const Entry* Find(const engine1::ID& id) const;
  size_t size() const { return n_; }
  const Entry& At(size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
  size_t MemoryBytes() const;

 private:
  static constexpr size_t kBlockBits = 12;
  static constexpr size_t kBlock = size_t{1} << kBlockBits;
  void Grow();
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  size_t n_ = 0;
  std::vector<uint32_t> slots_;  // 0 empty, else position + 1
};

class Index final : public indexcommon::Index {
 public:
  explicit Index(std::shared_ptr<lib::clock::Clock> clock);

  Error AddToSupersedes(const std::vector<engine1::ID>& ids) override;
  Error Close() override { return {}; }
  Error Each(const Context& ctx, const EachFunc& fn) override;
  Error Encode(lib::io::Writer& w) override;
  Result<bool> Final() override;
  Error Finalize(lib::io::Writer& w) override;
  Result<bool> Full() override;
  Result<engine1::ID> ID() override;
  Result<uint64_t> Length() override;
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID& pack) override;
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t) override;
  Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t) override;
  Result<std::set<engine1::ID>> Packs() override;
  Error SetID(const engine1::ID& id) override;
  Error Store(const PackedBlob& pb) override;
  Result<std::vector<engine1::ID>*> Supersedes() override;

  // Fills a store that no other task can reach yet: no lock, no final check.
  Error StoreUnlocked(const PackedBlob& pb);
  void MarkDecoded(std::vector<engine1::ID> supersedes);
  // Bytes held for the entries (for the memory benchmark).
  size_t MemoryBytes() const;

 private:
  struct Wide {
    engine1::ID pack;
    uint64_t offset, length;
  };
  EntryTable& TableFor(BlobType t);
  const EntryTable* TableOrNull(BlobType t) const;
  PackedBlob Expand(const EntryTable::Entry& e, BlobType t) const;
  // The entry at a position of the walk: the data table's, the tree table's, the copies.
  PackedBlob EntryAtLocked(size_t pos) const;
  uint32_t PackNumber(const engine1::ID& pack);
  Error WalkLocked(const Context& ctx, const EachFunc& fn) const;
  Error WriteLocked(lib::io::Writer& w) const;

  mutable std::shared_mutex m_;
  EntryTable data_, tree_;
  std::vector<PackedBlob> dups_;
  std::vector<engine1::ID> packs_;
  std::unordered_map<engine1::ID, uint32_t> packNumbers_;
  std::vector<Wide> wide_;
  storemeta::StoreMeta meta_;
  std::shared_ptr<lib::clock::Clock> clock_;
  lib::clock::Duration created_;  // a monotonic reading
};

// Makes every store of a process that keeps its indexes in memory.
class MemoryIndexFactory final : public IndexFactory {
 public:
  // The clock measures a store's age (tests give a fake one).
  explicit MemoryIndexFactory(std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real()) : clock_(std::move(clock)) {}
  Result<std::shared_ptr<indexcommon::Index>> NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) override;
  Result<std::shared_ptr<indexcommon::Index>> NewEmpty() override;

 private:
  std::shared_ptr<lib::clock::Clock> clock_;
};

}  // namespace engine1::index::memoryidx
