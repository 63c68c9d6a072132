// The master index: the ordered list of index stores of one open repository, in which
// blobs are looked up (in list order) and into which new blobs are recorded.
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <vector>

#include "engine1/index/indexcommon/indexcommon.h"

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
  Error StoreMany(std::span<const PackedBlob> pbs);
  Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t);
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t);
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID& pack);
  // The callback must not call the master index (its lock is held).
  Error Each(const Context& ctx, const EachFunc& fn);
  // The same store objects as the master index holds.
  Result<std::vector<IndexPtr>> NotFinalIndexes();
  Result<std::vector<IndexPtr>> FullIndexes();
  Result<IndexPtr> RebuildIndex(const Context& ctx, const IsPackAllowedFunc& allowed);
  // RebuildIndex judging each entry rather than its pack.
  Result<IndexPtr> RebuildIndexOfEntries(const Context& ctx, const IsEntryAllowedFunc& allowed);
  // Closes every store; the error of the last that failed.
  Error Close();

 private:
  std::vector<IndexPtr> idx_;
  mutable std::shared_mutex idxMutex_;
  std::shared_ptr<IndexFactory> ist_;
};

}  // namespace engine1::index
