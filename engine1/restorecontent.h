// The content of a restored file: its data blobs written to a byte sink strictly in
// content order. The blobs come from a loader; for a whole restore that loader is the
// read-ahead below, which loads the blobs of the items to come on one pool of workers
// while the items before them are written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "engine1/blob.h"
#include "engine1/crypto/crypto.h"
#include "engine1/id.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

using lib::Error;
using lib::Result;
using lib::context::Context;

class RepoAccess;

// Where a blob is stored: its pack and its stored length.
struct BlobPlace {
  ID Pack;
  uint64_t Length = 0;
};

// One blob at a time, from any number of tasks at once; a loader that knows where
// blobs are stored can also load several of one pack in one request.
class BlobLoader {
 public:
  virtual ~BlobLoader() = default;
  virtual Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) = 0;
  // LoadBlob, with admit told the plaintext's length before its buffer is taken, and
  // waiting there for room (see crypto::AdmitFunc). A loader that cannot tell loads as
  // LoadBlob does and leaves admit uncalled.
  virtual Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                           const crypto::AdmitFunc& admit);
  // Where the blob is stored; nullopt when the loader cannot tell (its blobs are then
  // loaded one by one).
  virtual std::optional<BlobPlace> Place(BlobType t, const ID& id);
  // Blobs of one pack, one result per ID in order. By default each is loaded on its
  // own.
  virtual std::vector<Result<lib::bufferpool::Buffer>> LoadBlobs(const Context& ctx, BlobType t,
                                                                 const std::vector<ID>& ids);
  // Hands back the buffer of a blob this loader gave, once its bytes are written; by
  // default to the pool. A buffer dropped instead is only missed by the pool.
  virtual void Release(lib::bufferpool::Buffer&& bytes);
};

// Loads straight from the repository, on the calling task. Blobs of one pack are loaded
// with one ranged multi-load; when that fails as a whole each is loaded on its own, so
// that other copies are tried and a failure is the blob's own.
class RepoBlobLoader final : public BlobLoader {
 public:
  explicit RepoBlobLoader(RepoAccess& repo) : repo_(repo) {}
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) override;
  Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                   const crypto::AdmitFunc& admit) override;
  std::optional<BlobPlace> Place(BlobType t, const ID& id) override;
  std::vector<Result<lib::bufferpool::Buffer>> LoadBlobs(const Context& ctx, BlobType t,
                                                         const std::vector<ID>& ids) override;

 private:
  RepoAccess& repo_;
};

// Called after each blob has been written, with its length.
using BlobWrittenFunc = std::function<void(size_t bytes)>;

// Loads the data blobs of content one after another through loader and writes them to
// sink in order. Any failure (a load, a write, ctx's cancellation) is returned wrapped
// with "Write".
[[nodiscard]] Error RestoreContent(const Context& ctx, const std::vector<ID>& content, BlobLoader& loader,
                                   lib::io::Writer& sink, const BlobWrittenFunc& onWritten = nullptr);

// Writes a piece of content at its offset in the content. Called from several tasks at
// once, for ranges that never overlap.
using WriteAtFunc = std::function<Error(std::span<const uint8_t> piece, int64_t at)>;

// RestoreContent for a sink that takes pieces at their own offsets: up to writers tasks
// (the calling one among them) take the blobs from loader one after another in content
// order and write each at its offset side by side, so that the copy of one blob into
// the sink overlaps with that of the next, where one writer in order leaves every
// loader waiting for it. The first failure stops every writer and is returned wrapped
// with "Write"; what was written by then is the caller's to drop.
[[nodiscard]] Error RestoreContentAt(const Context& ctx, const std::vector<ID>& content, BlobLoader& loader,
                                     const WriteAtFunc& write, int writers,
                                     const BlobWrittenFunc& onWritten = nullptr);

struct ReadAheadLimits {
  // Loading tasks; 0 for one per core the process may run on, at most as many as the
  // largest bound has loaders' shares (kLoaderShareBytes).
  int Workers = 0;
  // Bytes that may be loading, loaded or in the writers' hands; 0 for the largest chunk
  // per loading task, from kMinReadAheadBytes to kMaxReadAheadBytes. A blob loaded on
  // its own reserves its stored length before its load, and its plaintext's once the loader
  // has opened it far enough to tell (waiting there for room); a blob whose place or
  // plaintext cannot be told, or that is loaded in a batch, reserves the most it can
  // be (its item's size, at most one chunk). Each is cut to what its buffer holds once
  // loaded, so the bound holds for any data. Reserved as the largest chunk each, the
  // loads of a large file took 64 MiB with one per worker. A blob taken by a writer
  // holds its place until its buffer is released (BlobLoader::Release), so that the
  // bound is what the restore holds of blob bytes at once, however many writers there
  // are. A fixed 32 MiB kept the loaders of more than four cores waiting for the
  // slowest blob ahead of them: a large file's restore to nowhere took as long on
  // eight cores as on four.
  uint64_t Bytes = 0;
  // One load takes the next queued blob and the queued blobs stored in the same pack
  // among the BatchWindow slots after it, up to BatchBlobs of them and BatchBytes stored
  // bytes: a remote vault sees one request per batch (its nearby ranges joined).
  size_t BatchBlobs = 16;
  uint64_t BatchBytes = 4u << 20;
  uint64_t BatchWindow = 1024;
  // Loads wait for a batch worth taking while the writer still has blobs in hand (see
  // workReadyLocked). Off, each slot loads as soon as a worker is free, which suits a
  // local folder, where a request costs little and a large batch only makes the writer
  // wait for its last blob.
  bool Gather = false;

  // For a vault where every request is a round trip: few large requests.
  static ReadAheadLimits Remote() {
    return ReadAheadLimits{
        .Bytes = 64u << 20, .BatchBlobs = 256, .BatchBytes = 16u << 20, .BatchWindow = 4096, .Gather = true};
  }
};

// The largest plaintext a data blob can have (the chunker's largest chunk).
inline constexpr uint64_t kMaxDataBlobSize = 8u << 20;
// The read-ahead's bound by default, whatever the cores: at least what keeps a loader
// or two busy beside the writer, at most what keeps a large file's restore within its
// memory bound. A load holds its buffers at the pool's capacities, about twice the
// bytes asked for on average, before its reservation is cut to them: on 8 cores a
// restore of a 4 GiB file to a folder peaked at 152-157 MB with 64 MiB, and to
// nowhere at 144-153 MB with 56 MiB and 133-140 MB with 48 MiB (2.43 and 2.58 s).
inline constexpr uint64_t kMinReadAheadBytes = 32u << 20;
inline constexpr uint64_t kMaxReadAheadBytes = 48u << 20;
// The least share of the bound that keeps a loader of a large file busy: its stored and
// its opened bytes of a blob or two, and room for the next while the writer holds the
// last. The loaders left to the read-ahead are one per core allowed, no more than the
// largest bound has shares of this, so that adding cores never leaves a loader less.
inline constexpr uint64_t kLoaderShareBytes = 6u << 20;

// Loads the data blobs of queued items ahead of their writer, on a fixed pool of
// workers, in the order they were queued and within the byte bound. A writer takes
// each item's blobs through that item's own loader (Item) and ends the item, which
// drops whatever of it the writer did not take. Several writers may work on different
// items at once as long as every item queued before one that a writer waits for is
// taken or ended by someone; all items end before the read-ahead.
class ContentReadAhead {
 public:
  class Item;

  // Workers load through source; they run until ctx ends or the read-ahead is
  // destroyed, which ends and waits for them.
  ContentReadAhead(const Context& ctx, BlobLoader& source, ReadAheadLimits limits = {});
  ~ContentReadAhead();
  ContentReadAhead(const ContentReadAhead&) = delete;
  ContentReadAhead& operator=(const ContentReadAhead&) = delete;

  // Queues the data blobs of one item's content behind everything queued before;
  // size is the content's length. Never waits: how many items are queued is the
  // caller's bound.
  std::unique_ptr<Item> Queue(const std::vector<ID>& content, uint64_t size);

  int Workers() const { return nWorkers_; }
  // The bound on blob bytes held at once (see ReadAheadLimits::Bytes).
  uint64_t Bytes() const { return budget_; }

 private:
  enum class State { Queued, Loading, Loaded, Done };
  struct Slot {
    ID id;
    std::optional<BlobPlace> place;
    uint64_t reserved = 0;
    // Loaded on its own: its reservation grows when its plaintext is admitted.
    bool admitting = false;
    State state = State::Queued;
    bool dropped = false;  // the writer no longer wants it (while it loads)
    // The writer waiting for this slot: a load wakes only whoever waits for it.
    std::condition_variable* waiter = nullptr;
    Result<lib::bufferpool::Buffer> result{lib::bufferpool::Buffer{}};
  };
  Slot& slot(uint64_t seq) REQUIRES(mu_) { return slots_[seq - base_]; }
  void worker() EXCLUDES(mu_);
  // Takes the slots of the next load from next_ on (at least one); mu_ held.
  std::vector<uint64_t> claimLocked() REQUIRES(mu_);
  // Claims slot seq for the load of seqs.
  void claimSlotLocked(uint64_t seq, std::vector<uint64_t>& seqs) REQUIRES(mu_);
  // What slot s reserves when it is claimed to be loaded on its own.
  static uint64_t aloneLocked(const Slot& s);
  // Reserves the bytes slot seq's plaintext needs besides its stored bytes, waiting for
  // room; an error once the read-ahead ends.
  Error admit(uint64_t seq, size_t bytes) EXCLUDES(mu_);
  // Whether slot s (number seq) may grow by more bytes now.
  bool admitRoomLocked(uint64_t seq, const Slot& s, uint64_t more) REQUIRES(mu_);
  // Drops slot seq; mu_ held.
  void dropLocked(uint64_t seq) REQUIRES(mu_);
  void popDoneLocked() REQUIRES(mu_);
  // True when a worker could start on the next slot now; mu_ held.
  bool workReadyLocked() REQUIRES(mu_);
  // Whether an idle worker should be woken for the slots queued now; mu_ held.
  bool workerWantedLocked() REQUIRES(mu_);
  void wakeWorkerLocked() REQUIRES(mu_);
  // Wakes every waiting writer (at the end of the read-ahead); mu_ held.
  void wakeWritersLocked() REQUIRES(mu_);
  // Slot seq's blob once loaded, when it is the blob id; nullopt (and nothing taken)
  // when it is another.
  std::optional<Result<lib::bufferpool::Buffer>> take(const Context& ctx, uint64_t seq, const ID& id, Item& item)
      EXCLUDES(mu_);
  // Frees bytes of what item holds; mu_ held.
  void releaseLocked(Item& item, uint64_t bytes) REQUIRES(mu_);

  BlobLoader& source_;
  const ReadAheadLimits limits_;
  Context ctx_;
  lib::context::CancelFunc cancel_;
  uint64_t budget_;
  // The buffers of the blobs loading and loaded (the budget), the writer's and those a
  // load reads its stored bytes into before opening them, are kept for the next blobs
  // while the read-ahead runs: freed, each was made anew, its pages faulted in and
  // zero-filled, for a third of a large file's blobs. Twice the least bound, whatever
  // the bound: twice a bound of 56 MiB let the pool keep a tree's small buffers until a
  // restore of 100,000 files peaked 25 MB higher, no faster.
  lib::bufferpool::Raise keepBuffers_;
  lib::sync::Mutex mu_;
  // Workers wait on workCv_ for a slot and room; a writer on its own condition, named
  // by the slot it takes next. Each is woken only for what it waits for: a pool woken
  // for every blob would spend its time in the scheduler.
  std::condition_variable workCv_;
  // A load waiting to admit its plaintext, on its own condition: room freed by one
  // blob is room for one or two loads, and waking every waiting load for it made the
  // others wake only to wait again, on one lock, for every blob written.
  struct AdmitWait {
    uint64_t seq = 0;
    uint64_t more = 0;  // the bytes it waits for
    bool woken = false;  // notified and not yet run
    std::condition_variable cv;
  };
  // The loads waiting to admit, in slot order, so that the earliest are woken first.
  std::vector<AdmitWait*> admitWaiting_ GUARDED_BY(mu_);
  // Wakes the waiting loads the room now lets through; mu_ held.
  void wakeAdmitLocked() REQUIRES(mu_);
  // Wakes every waiting load (the read-ahead ends); mu_ held.
  void wakeAllAdmitLocked() REQUIRES(mu_);
  static constexpr uint64_t kWakeBatch = 8;
  int nWorkers_ = 0;  // set before the first worker starts
  int idle_ GUARDED_BY(mu_) = 0;     // workers waiting on workCv_
  int waiters_ GUARDED_BY(mu_) = 0;  // writers waiting for their slot
  std::deque<Slot> slots_ GUARDED_BY(mu_);
  uint64_t base_ GUARDED_BY(mu_) = 0;      // sequence number of slots_.front()
  uint64_t next_ GUARDED_BY(mu_) = 0;      // the next slot for a worker to load
  uint64_t reserved_ GUARDED_BY(mu_) = 0;  // bytes reserved by slots loading or loaded, and by blobs taken
  std::vector<std::jthread> workers_;
};

// The loader of one queued item: its blobs in their queued order come from the
// read-ahead; any other request (a blob out of turn, another type) is loaded from the
// source directly. Ending it drops the blobs the writer did not take.
class ContentReadAhead::Item final : public BlobLoader {
 public:
  ~Item() override;
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) override;
  // Frees the place of a blob taken from the read-ahead; ending the item frees the
  // places of those never released.
  void Release(lib::bufferpool::Buffer&& bytes) override;

 private:
  friend class ContentReadAhead;
  Item(ContentReadAhead& ra, uint64_t first, uint64_t end) : ra_(ra), pos_(first), end_(end) {}
  ContentReadAhead& ra_;
  uint64_t pos_;
  uint64_t end_;
  // Reserved by blobs taken and not yet released; changed with ra_.mu_ held. Not marked
  // for the analysis: the read-ahead changes it as the item's ra_, a name the analysis
  // cannot tie to the read-ahead's own mu_; the item's end reads it once its writers
  // are done.
  uint64_t held_ = 0;
};

}  // namespace engine1
