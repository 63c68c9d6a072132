// The engine's storage adapter: the repository's Backend over any storage location,
// with each repository file at the path of the repository layout.
#pragma once

#include <atomic>
#include <memory>

#include "engine1/backend.h"
#include "engine1/backend/layout.h"
#include "libquarn/destinationlocation.h"
#include "libquarn/storage/common/common.h"

namespace engine1::backend {

using libquarn::storage::common::StorageLocation;

class Backend final : public engine1::Backend {
 public:
  explicit Backend(std::shared_ptr<StorageLocation> loc) : loc_(std::move(loc)) {}

  // The location in use: the opened one, or the cache layer over it once caching is on.
  StorageLocation& Location() { return *loc_.load(); }

  Error AssertValidPrePrefix(const Context& ctx, std::string_view dir) override;
  Error Close() override;
  Error CreateFromAlreadyOpen(const Context& ctx) override;
  Error DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) override;
  std::shared_ptr<lib::freespace::Information> FreeSpace() override;
  int64_t GetDownloadedByteCount() override;
  int64_t GetUploadedByteCount() override;
  Error List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) override;
  // The count read, which the caller compares with what it asked for: a file that ends
  // inside the buffer gives the shorter count, not an error.
  Result<size_t> Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) override;
  Result<std::vector<uint8_t>> LoadFull(const Context& ctx, const Handle& h) override;
  Result<size_t> LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head, std::span<uint8_t> rest,
                           int64_t off) override;
  Result<std::vector<std::vector<uint8_t>>> LoadMulti(const Context& ctx,
                                                      const std::vector<LoadMultiParams>& reads) override;
  Result<std::vector<lib::bufferpool::Buffer>> LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<LoadMultiParams>& reads) override;
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, const Handle& h, int64_t off,
                                                          int64_t length) override;
  // False for a local or network folder, which is never cached. Otherwise a cache layer
  // is put over the location once (a later call finds it in place) and, until
  // StopNewCachedWrites, takes in every path under "data/" that passes through it.
  bool MaybeEnableCaching() override;
  bool RoundTrips() override;
  void DropCopy(const Handle& h) override;
  Error Remove(const Context& ctx, const Handle& h) override;
  Error Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) override;
  Result<libquarn::storage::common::FileInfo> Stat(const Context& ctx, const Handle& h) override;
  Error StatList(const Context& ctx, const Handle& h,
                 const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) override;
  void StopNewCachedWrites() override;
  Result<int64_t> StorageSize(const Context& ctx, std::string_view dir) override;
  Result<bool> Test(const Context& ctx, const Handle& h) override;

  bool CachingNewWrites() const { return *cachingNewWrites_; }

 private:
  std::shared_ptr<StorageLocation> Loc() const { return loc_.load(); }

  // Replaced at most once, while other tasks may be using the previous value.
  std::atomic<std::shared_ptr<StorageLocation>> loc_;
  // Read by the cache layer's tasks, set and cleared by the repository's.
  std::shared_ptr<std::atomic<bool>> cachingNewWrites_ = std::make_shared<std::atomic<bool>>(false);
};

// Decodes the storage location JSON and opens it through the storage factory under the
// limits; a decoding or opening failure is returned unchanged.
Result<std::shared_ptr<Backend>> Open(const Context& ctx, const std::string& location_json,
                                      const libquarn::storage::common::AccessLimitations& limits);

// Decrypts, in place, the secrets that the account password protects before the
// location is handed to an engine process: the network-folder password of a local
// vault (format set to plain), and those of every spanned target in order; the first
// failure, wrapped with "Loading network credentials for Storage Vault", ends the walk.
Error DecryptFields(libquarn::DestinationLocation& loc, std::string_view accountPassword);

}  // namespace engine1::backend
