// Lets many tasks load single blobs at once while the storage sees fewer, larger
// requests: requests that arrive while the loaders are busy are gathered into batches
// of up to four blobs, each loaded with one LoadMultiBlobs call, five loads at a time.
// A request that finds nothing waiting and a load to spare is loaded at once on the
// caller's task.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "lib/context/context.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace engine1::multiloader {

inline constexpr int kMaxParallel = 5;
inline constexpr size_t kMaxPerRequest = 4;
// Requests that may wait to be batched before callers of LoadBlob wait to enqueue.
inline constexpr size_t kIncoming = 20;

class MultiLoader {
 public:
  // Runs until ctx ends or the loader is destroyed (which ends its tasks and waits
  // for them).
  MultiLoader(const Context& ctx, RepoAccess& r);
  ~MultiLoader();
  MultiLoader(const MultiLoader&) = delete;
  MultiLoader& operator=(const MultiLoader&) = delete;

  // The blob's bytes. A batch that fails as a whole is not blamed on every request in
  // it: each of its requests is then loaded on its own (through LoadBlob of the
  // repository, which also tries other copies).
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id);
  // The decoded tree; storage failures are retried by the default policy, a blob that
  // no index holds is not, nor a pack missing from a folder or damaged there (a
  // backend that does not round-trip).
  // With an allowance, the decoding asks it for room as it goes (DecodeTreeStream); its
  // refusal ends the load with ErrBeyondAllowance, not tried again.
  Result<TreePtr> LoadTree(const Context& ctx, const ID& id,
                           std::shared_ptr<const EntryAllowance> allowance = nullptr);

 private:
  using Reply = Result<lib::bufferpool::Buffer>;
  struct Request {
    BlobHandle h;
    // Set: the blob is handed to it as it is opened, and the reply holds no bytes.
    RepoAccess::StreamFunc read;
    std::shared_ptr<lib::sync::Channel<Reply>> reply;
  };
  void Worker();
  Reply load(const Context& ctx, BlobType t, const ID& id, const RepoAccess::StreamFunc& read);
  // The batch's replies in its order (one storage round trip for each kind of request
  // in it); a request that fails in the batch is loaded on its own.
  std::vector<Reply> loadBatch(const Context& ctx, const std::vector<Request>& batch);
  Reply loadAlone(const Context& ctx, const Request& q);

  RepoAccess& r_;
  Context ctx_;
  lib::context::CancelFunc cancel_;
  lib::sync::Mutex mu_;
  // Workers wait for requests, callers for room in the queue: each change wakes only
  // the side it concerns.
  std::condition_variable work_, room_;
  int busy_ GUARDED_BY(mu_) = 0;  // loads under way, by workers or on a caller's task; at most kMaxParallel
  std::deque<Request> pending_ GUARDED_BY(mu_);
  std::vector<std::jthread> workers_;
};

// Shorthand for NewMultiLoader.
inline std::unique_ptr<MultiLoader> NewMultiLoader(const Context& ctx, RepoAccess& r) {
  return std::make_unique<MultiLoader>(ctx, r);
}

}  // namespace engine1::multiloader
