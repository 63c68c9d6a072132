// The on-disk index store: entries in a private temporary database file (an embedded
// B+tree store), so that memory does not grow with the number of entries. In memory it
// keeps only the final flag, the ID, the supersedes list and the creation time.
#pragma once

#include <array>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1/index/storemeta/storemeta.h"
#include "lib/clock/clock.h"

typedef struct MDB_env MDB_env;

namespace engine1::index::boltidx {

using engine1::index::indexcommon::EachFunc;
using lib::Error;
using lib::Result;
using lib::context::Context;

constexpr size_t kKeySize = 40;
constexpr size_t kEntrySize = 48;

// The key of a handle: the 32 ID bytes, then the type as a 64-bit little-endian number.
std::array<uint8_t, kKeySize> serialiseBlobHandle(const BlobHandle& h);
BlobHandle deserialiseBlobHandle(std::span<const uint8_t> key);

struct indexEntry {
  engine1::ID packID;
  uint64_t offset = 0;
  uint64_t length = 0;
};
// The pack ID, then offset and length as 64-bit little-endian numbers.
std::array<uint8_t, kEntrySize> serialiseIndexEntry(const indexEntry& e);
indexEntry deserialiseIndexEntry(std::span<const uint8_t> b);

class BoltIndex final : public indexcommon::Index {
 public:
  ~BoltIndex() override;

  Error AddToSupersedes(const std::vector<engine1::ID>& ids) override;
  // Closes the database and deletes its file; the deletion's error, if any.
  Error Close() override;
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

  // Stores many entries in one transaction (bulk loading, as benchmarks do).
  Error StoreMany(std::span<const PackedBlob> pbs);
  const std::string& FileName() const { return dbfilename_; }
  // The stored value of a handle (empty when absent), for tests of the file's layout.
  Result<std::vector<uint8_t>> RawValue(const BlobHandle& h);

 private:
  friend Result<std::shared_ptr<BoltIndex>> newBoltIndex(std::shared_ptr<lib::clock::Clock> clock);
  friend class BoltIndexFactory;
  BoltIndex() = default;
  Error Open();
  Error EachLocked(const Context& ctx, const EachFunc& fn);
  void MarkDecoded(std::vector<engine1::ID> supersedes);

  std::string dbfilename_;
  MDB_env* db_ = nullptr;
  unsigned dbi_ = 0;
  size_t mapSize_ = 0;
  // Read transactions share it; a write transaction holds it alone (the database runs
  // without its own lock file, so the store orders its transactions itself).
  mutable std::shared_mutex m_;
  storemeta::StoreMeta meta_;
  std::shared_ptr<lib::clock::Clock> clock_;
  lib::clock::Duration created_;  // a monotonic reading
};

Result<std::shared_ptr<BoltIndex>> newBoltIndex(std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real());

class BoltIndexFactory final : public IndexFactory {
 public:
  explicit BoltIndexFactory(std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real()) : clock_(std::move(clock)) {}
  Result<std::shared_ptr<indexcommon::Index>> NewDecode(std::unique_ptr<lib::io::ReadCloser> rd) override;
  Result<std::shared_ptr<indexcommon::Index>> NewEmpty() override;

 private:
  std::shared_ptr<lib::clock::Clock> clock_;
};

}  // namespace engine1::index::boltidx
