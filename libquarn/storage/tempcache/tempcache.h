// A storage location over another one that keeps local copies of chosen objects in
// temporary files, so that reading back what this process has just written, or
// reading one object many times, costs no further download. A predicate chosen by the
// maker decides which paths are cached. Each path has at most one copy, made at most
// once at a time: tasks that want the same missing copy wait for the one fetching it.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "lib/fs/fs.h"
#include "libquarn/storage/common/common.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::tempcache {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

using CheckIsCachableFunc = std::function<Result<bool>(std::string_view path)>;

// One copy: an open temporary file (deleted when closed, at the latest when the
// process ends) and a lock that serialises its reads.
class cacheEntry {
 public:
  cacheEntry(lib::fs::FilePtr f, int64_t size) : f_(std::move(f)), size_(size) {}
  // The bytes the copy holds.
  int64_t Size() const { return size_; }
  // A positioned read that fills buf unless the copy ends first (then the count and
  // ErrUnexpectedEof(), or Eof() when nothing was left).
  common::LoadResult Read(std::span<uint8_t> buf, int64_t off);
  // A stream over the copy from off to its end; the entry stays locked until the
  // stream is closed (or dropped).
  // The lock leaves with the stream, a hand-off the analysis cannot follow.
  Result<std::unique_ptr<lib::io::ReadCloser>> ReadStream(std::shared_ptr<cacheEntry> self, int64_t off)
      NO_THREAD_SAFETY_ANALYSIS;

 private:
  lib::sync::Mutex mu_;
  // The file's position is what the lock keeps: the pointer itself never changes.
  lib::fs::FilePtr f_ PT_GUARDED_BY(mu_);
  int64_t size_ = 0;
};
using EntryPtr = std::shared_ptr<cacheEntry>;
using itemProviderFunc = std::function<Result<EntryPtr>()>;

class itemCache {
 public:
  itemCache(size_t items, size_t intents);
  // A finished copy; waits for a fetch of the path that is in flight, then looks again.
  EntryPtr Get(const std::string& path);
  void Set(const std::string& path, EntryPtr e);
  void Remove(const std::string& path);
  // Makes sure a copy exists, calling provider (outside the lock) at most once at a
  // time per path; a failed fetch lets the next caller try again.
  Error Provide(const std::string& path, const itemProviderFunc& provider);

 private:
  lib::sync::Mutex mu_;
  std::unordered_map<std::string, EntryPtr> items_ GUARDED_BY(mu_);
  std::unordered_map<std::string, std::shared_future<void>> intents_ GUARDED_BY(mu_);
};

class CacheBackend final : public StorageLocation {
 public:
  CacheBackend(std::shared_ptr<StorageLocation> target, CheckIsCachableFunc isCachable, size_t items = 64,
               size_t intents = 16);
  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

  // Forgets the copy of path, if there is one: the next read fetches it again. For a
  // copy whose bytes failed a check that the target's own may pass.
  void Drop(std::string_view path);

 private:
  Result<EntryPtr> Lookup(const Context& ctx, std::string_view path, bool& fromTarget);
  Result<EntryPtr> provide(const Context& ctx, const std::string& path);
  // Whether a request of reqs is served by the cache (all then go through it).
  Result<bool> AnyThroughCache(const std::vector<common::LoadMultiParams>& reqs);

  std::shared_ptr<StorageLocation> target_;
  CheckIsCachableFunc isCachable_;
  itemCache cache_;
};

// A new copy holding the buffer's bytes: exactly its length when known, else its
// plain stream to the end. A failed copy deletes the file.
Result<EntryPtr> NewEntry(lib::quantumbuffer::QuantumBuffer& qb);

}  // namespace libquarn::storage::tempcache
