#include "engine1/restorecontent.h"

#include <pthread.h>

#include <algorithm>

#include "engine1/repoaccess.h"
#include "lib/cpus/cpus.h"
#include "lib/bufferpool/bufferpool.h"
#include "lib/protecttrace/protecttrace.h"

namespace engine1 {

std::optional<BlobPlace> BlobLoader::Place(BlobType, const ID&) { return std::nullopt; }

std::vector<Result<lib::bufferpool::Buffer>> BlobLoader::LoadBlobs(const Context& ctx, BlobType t,
                                                                   const std::vector<ID>& ids) {
  std::vector<Result<lib::bufferpool::Buffer>> out;
  out.reserve(ids.size());
  for (const ID& id : ids) out.push_back(LoadBlob(ctx, t, id));
  return out;
}

Result<lib::bufferpool::Buffer> BlobLoader::LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                             const crypto::AdmitFunc&) {
  return LoadBlob(ctx, t, id);
}

void BlobLoader::Release(lib::bufferpool::Buffer&& bytes) { lib::bufferpool::Give(std::move(bytes)); }

Result<lib::bufferpool::Buffer> RepoBlobLoader::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  return repo_.LoadBlob(ctx, t, id);
}

Result<lib::bufferpool::Buffer> RepoBlobLoader::LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                                 const crypto::AdmitFunc& admit) {
  return repo_.LoadBlobAdmitted(ctx, t, id, admit);
}

std::optional<BlobPlace> RepoBlobLoader::Place(BlobType t, const ID& id) {
  auto pb = repo_.IndexLookupAny(id, t);
  if (!pb) return std::nullopt;
  return BlobPlace{pb->PackID, pb->Length};
}

std::vector<Result<lib::bufferpool::Buffer>> RepoBlobLoader::LoadBlobs(const Context& ctx, BlobType t,
                                                                       const std::vector<ID>& ids) {
  if (ids.size() > 1) {
    std::vector<BlobHandle> handles;
    handles.reserve(ids.size());
    for (const ID& id : ids) handles.push_back(BlobHandle{id, t});
    if (auto all = repo_.LoadMultiBlobs(ctx, handles); all && all->size() == ids.size()) {
      std::vector<Result<lib::bufferpool::Buffer>> out;
      out.reserve(ids.size());
      for (auto& b : *all) out.emplace_back(std::move(b));
      return out;
    }
  }
  return BlobLoader::LoadBlobs(ctx, t, ids);
}

Error RestoreContent(const Context& ctx, const std::vector<ID>& content, BlobLoader& loader, lib::io::Writer& sink,
                     const BlobWrittenFunc& onWritten) {
  for (const ID& id : content) {
    if (Error err = ctx.Err()) return lib::errors::Wrap(err, "Write");
    auto bytes = loader.LoadBlob(ctx, DataBlob, id);
    if (!bytes) return lib::errors::Wrap(bytes.error(), "Write");
    Error err = lib::io::WriteAll(sink, *bytes);
    const size_t n = bytes->size();
    // Written: the next blob to load takes its buffer with the pages already in place.
    loader.Release(std::move(*bytes));
    if (err) return lib::errors::Wrap(err, "Write");
    if (onWritten) onWritten(n);
  }
  return nullptr;
}

Error RestoreContentAt(const Context& ctx, const std::vector<ID>& content, BlobLoader& loader,
                       const WriteAtFunc& write, int writers, const BlobWrittenFunc& onWritten) {
  lib::sync::Mutex mu;
  size_t next = 0;  // the next blob to take
  int64_t offset = 0;  // where it goes
  Error first;
  // Blobs are taken under the lock, so in order (a loader serves its item's blobs in
  // turn); a taker waiting for a blob still loading holds the others back, which then
  // have nothing to write anyway.
  auto work = [&] {
    for (;;) {
      lib::bufferpool::Buffer bytes;
      int64_t at = 0;
      {
        lib::sync::MutexLock l(mu);
        if (first || next == content.size()) return;
        if (Error err = ctx.Err()) {
          first = err;
          return;
        }
        auto got = loader.LoadBlob(ctx, DataBlob, content[next]);
        if (!got) {
          first = got.error();
          return;
        }
        bytes = std::move(*got);
        at = offset;
        offset += static_cast<int64_t>(bytes.size());
        next++;
      }
      Error err = write(bytes, at);
      const size_t n = bytes.size();
      loader.Release(std::move(bytes));
      if (err) {
        lib::sync::MutexLock l(mu);
        if (!first) first = err;
        return;
      }
      if (onWritten) onWritten(n);
    }
  };
  const size_t helpers =
      content.size() > 1 ? std::min<size_t>(static_cast<size_t>(std::max(writers, 1)), content.size()) - 1 : 0;
  {
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
      pool.emplace_back([&] {
        ::pthread_setname_np(::pthread_self(), "restore-write");
        lib::protecttrace::DeferHandler(work);
      });
    }
    work();
  }
  return first ? lib::errors::Wrap(first, "Write") : nullptr;
}

namespace {

// Loaders beyond the bound's share only split it finer: each then waits for room
// behind the slowest blob ahead of it, and holds its own buffers the while. On 14
// cores of a loaded machine a large file's restore to nowhere took as long with 8
// loaders as with 14, and peaked 14 MB lower.
int WorkersOf(const ReadAheadLimits& limits) {
  if (limits.Workers > 0) return limits.Workers;
  return std::clamp(lib::cpus::Allowed(), 1, static_cast<int>(kMaxReadAheadBytes / kLoaderShareBytes));
}

uint64_t BudgetOf(const ReadAheadLimits& limits) {
  if (limits.Bytes > 0) return limits.Bytes;
  return std::clamp(kMaxDataBlobSize * static_cast<uint64_t>(WorkersOf(limits)), kMinReadAheadBytes,
                    kMaxReadAheadBytes);
}

}  // namespace

ContentReadAhead::ContentReadAhead(const Context& ctx, BlobLoader& source, ReadAheadLimits limits)
    : source_(source),
      limits_(limits),
      budget_(BudgetOf(limits)),
      keepBuffers_(static_cast<size_t>(2 * kMinReadAheadBytes)) {
  auto [c, cancel] = lib::context::WithCancel(ctx);
  ctx_ = c;
  cancel_ = cancel;
  const int n = WorkersOf(limits);
  nWorkers_ = n;
  workers_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    workers_.emplace_back([this] {
      // Named, so that a profile or a benchmark can tell the loaders' share of the work.
      ::pthread_setname_np(::pthread_self(), "restore-load");
      lib::protecttrace::DeferHandler([this] { worker(); });
    });
  }
}

ContentReadAhead::~ContentReadAhead() {
  cancel_();
  {
    lib::sync::MutexLock l(mu_);
    workCv_.notify_all();
    wakeAllAdmitLocked();
    wakeWritersLocked();
  }
  workers_.clear();
}

std::unique_ptr<ContentReadAhead::Item> ContentReadAhead::Queue(const std::vector<ID>& content, uint64_t size) {
  // Looked up before the lock: the workers need not wait for the index.
  std::vector<std::optional<BlobPlace>> places;
  places.reserve(content.size());
  for (const ID& id : content) places.push_back(source_.Place(DataBlob, id));
  lib::sync::MutexLock l(mu_);
  uint64_t first = base_ + slots_.size();
  uint64_t most = std::min(size, kMaxDataBlobSize);
  for (size_t i = 0; i < content.size(); ++i) {
    Slot& s = slots_.emplace_back();
    s.id = content[i];
    s.place = std::move(places[i]);
    s.reserved = most;
  }
  if (!content.empty()) wakeWorkerLocked();
  return std::unique_ptr<Item>(new Item(*this, first, first + content.size()));
}

// Slots claimed ahead of their turn (see claimLocked) hold reservations that only the
// slots before them can free, so the front slot loads whenever nothing before it holds
// any: in-order loading never needs more, and it cannot wait for itself.
bool ContentReadAhead::workReadyLocked() {
  while (next_ < base_ + slots_.size() && slot(next_).state != State::Queued) next_++;
  if (next_ >= base_ + slots_.size()) return false;
  if (!(reserved_ == 0 || next_ == base_ || reserved_ + aloneLocked(slot(next_)) <= budget_)) return false;
  if (!limits_.Gather || next_ == base_ || waiters_ > 0) return true;
  // Gathering: a worker that took each slot as soon as it was queued would load a
  // spread-out tree nearly one blob per request, where a remote vault pays for every
  // request. Once as many slots wait unclaimed as are loaded or loading ahead of the
  // writer, half of what the writer has ahead is still to load, and the loads start.
  const uint64_t ahead = next_ - base_;
  const uint64_t backlog = base_ + slots_.size() - next_;
  return backlog >= ahead || backlog >= limits_.BatchWindow;
}

// Waking a worker costs about as much as loading a small blob, so sleeping workers
// are woken for a batch of queued slots, or at once when the writer waits for one.
// A short backlog is left to the workers still running, which take it before they
// sleep; so that one slow load cannot hold it up, one worker more is woken while at
// most one runs.
bool ContentReadAhead::workerWantedLocked() {
  if (idle_ == 0 || !workReadyLocked()) return false;
  uint64_t backlog = base_ + slots_.size() - next_;
  int running = nWorkers_ - idle_;
  return backlog >= kWakeBatch || waiters_ > 0 || running <= 1;
}

void ContentReadAhead::wakeWorkerLocked() {
  if (workerWantedLocked()) workCv_.notify_one();
  // Whatever made room for a worker may make room for a plaintext, or have made the
  // waiting load's slot the front.
  wakeAdmitLocked();
}

// Only the loads the room lets through are woken, the earliest first, each counted
// against the room as if it had taken its bytes: one that finds the room gone (taken
// by a load that came first) waits again and is woken by the next release.
void ContentReadAhead::wakeAdmitLocked() {
  uint64_t promised = 0;
  for (AdmitWait* w : admitWaiting_) {
    if (!w->woken && !admitRoomLocked(w->seq, slot(w->seq), promised + w->more)) continue;
    promised += w->more;
    if (w->woken) continue;
    w->woken = true;
    w->cv.notify_one();
  }
}

void ContentReadAhead::wakeAllAdmitLocked() {
  for (AdmitWait* w : admitWaiting_) {
    w->woken = true;
    w->cv.notify_one();
  }
}

uint64_t ContentReadAhead::aloneLocked(const Slot& s) {
  return s.place ? std::min(s.reserved, s.place->Length) : s.reserved;
}

// The front slot is admitted whatever is reserved, as it is claimed (the writer waits
// for it and nothing before it holds any room), and so is the last worker to wait:
// loads waiting here hold reservations that only the slots before them free, and with
// every worker waiting none would be left to load those.
bool ContentReadAhead::admitRoomLocked(uint64_t seq, const Slot& s, uint64_t more) {
  return seq == base_ || s.dropped || reserved_ + more <= budget_;
}

Error ContentReadAhead::admit(uint64_t seq, size_t bytes) {
  lib::sync::MutexLock l(mu_);
  Slot& s = slot(seq);  // a loading slot is never popped
  const uint64_t want = (s.place ? s.place->Length : 0) + bytes;
  if (want <= s.reserved) return nullptr;
  const uint64_t more = want - s.reserved;
  if (!admitRoomLocked(seq, s, more) && admitWaiting_.size() + 1 < static_cast<size_t>(nWorkers_) &&
      !ctx_.Done()) {
    AdmitWait w;
    w.seq = seq;
    w.more = more;
    auto at = std::upper_bound(admitWaiting_.begin(), admitWaiting_.end(), seq,
                               [](uint64_t q, const AdmitWait* o) { return q < o->seq; });
    admitWaiting_.insert(at, &w);
    while (!ctx_.Done() && !admitRoomLocked(seq, s, more)) {
      w.woken = false;
      l.Wait(w.cv);
    }
    std::erase(admitWaiting_, &w);
  }
  if (Error e = ctx_.Err()) return e;
  reserved_ += more;
  s.reserved = want;
  return nullptr;
}

void ContentReadAhead::wakeWritersLocked() {
  for (Slot& s : slots_) {
    if (s.waiter) s.waiter->notify_all();
  }
}

void ContentReadAhead::popDoneLocked() {
  while (!slots_.empty() && slots_.front().state == State::Done) {
    slots_.pop_front();
    base_++;
  }
  next_ = std::max(next_, base_);
}

void ContentReadAhead::dropLocked(uint64_t seq) {
  Slot& s = slot(seq);
  switch (s.state) {
    case State::Queued:
      s.state = State::Done;
      break;
    case State::Loading:
      s.dropped = true;  // its worker lets it go
      break;
    case State::Loaded:
      reserved_ -= s.reserved;
      if (s.result) lib::bufferpool::Give(std::move(*s.result));
      s.result = lib::bufferpool::Buffer{};
      s.state = State::Done;
      break;
    case State::Done:
      break;
  }
}

// Loads in queue order, batches aside. A slot waits for room in the budget unless
// nothing before it is reserved, so one item larger than the budget still moves.
void ContentReadAhead::worker() {
  auto onCancel = ctx_.OnCancel([this] {
    lib::sync::MutexLock l(mu_);
    workCv_.notify_all();
    wakeAllAdmitLocked();
    wakeWritersLocked();
  });
  lib::sync::MutexLock l(mu_);
  for (;;) {
    if (!workReadyLocked() && !ctx_.Done()) {
      idle_++;
      while (!ctx_.Done() && !workReadyLocked()) l.Wait(workCv_);
      idle_--;
    }
    if (ctx_.Done()) return;
    std::vector<uint64_t> seqs = claimLocked();
    std::vector<ID> ids;
    ids.reserve(seqs.size());
    for (uint64_t seq : seqs) ids.push_back(slot(seq).id);
    const bool admitting = seqs.size() == 1 && slot(seqs[0]).admitting;
    // More to start: let the next idle worker have it. The wake-up comes after the
    // unlock, so that the woken worker does not at once wait for the lock.
    const bool another = workerWantedLocked();
    l.Unlock();
    if (another) workCv_.notify_one();
    std::vector<Result<lib::bufferpool::Buffer>> got;
    if (admitting) {
      got.push_back(source_.LoadBlobAdmitted(ctx_, DataBlob, ids[0],
                                             [this, seq = seqs[0]](size_t n) { return admit(seq, n); }));
    } else if (ids.size() == 1) {
      got.push_back(source_.LoadBlob(ctx_, DataBlob, ids[0]));
    } else {
      got = source_.LoadBlobs(ctx_, DataBlob, ids);
    }
    std::vector<lib::bufferpool::Buffer> unwanted;
    l.Lock();
    bool popped = false;
    for (size_t i = 0; i < seqs.size(); ++i) {
      Slot& d = slot(seqs[i]);  // a loading slot is never popped
      Result<lib::bufferpool::Buffer> r = i < got.size() ? std::move(got[i])
                                                         : Result<lib::bufferpool::Buffer>(
                                                               lib::Fail(lib::errors::New("blob not loaded")));
      if (d.dropped) {
        reserved_ -= d.reserved;
        d.state = State::Done;
        popped = true;
        if (r) unwanted.push_back(std::move(*r));
        continue;
      }
      // What the blob's buffer really holds: its capacity, as a pooled buffer may be
      // larger than the blob. A blob larger than its reservation (a damaged or
      // unusual repository) keeps the bound honest by that too.
      uint64_t real = r ? r->capacity() : 0;
      reserved_ = reserved_ - d.reserved + real;
      d.reserved = real;
      d.result = std::move(r);
      d.state = State::Loaded;
      if (d.waiter) d.waiter->notify_one();
    }
    if (popped) popDoneLocked();
    // Reservations were cut to what the buffers hold.
    wakeAdmitLocked();
    if (!unwanted.empty()) {
      l.Unlock();
      for (auto& b : unwanted) lib::bufferpool::Give(std::move(b));  // outside the lock
      l.Lock();
    }
  }
}

// The first queued slot, and with it the queued slots within the next BatchWindow
// whose blobs are stored in the same pack. The backup fills several packs at once, so
// the blobs of neighbouring files lie in different packs: taking only an unbroken run
// would load a spread-out tree nearly one blob per request. A slot is taken ahead of
// its turn only while the bytes reserved, its own and those of every queued slot it
// skips fit the budget together, so the skipped slots can still load before it is
// written.
void ContentReadAhead::claimSlotLocked(uint64_t seq, std::vector<uint64_t>& seqs) {
  Slot& s = slot(seq);
  s.state = State::Loading;
  reserved_ += s.reserved;
  seqs.push_back(seq);
}

std::vector<uint64_t> ContentReadAhead::claimLocked() {
  std::vector<uint64_t> seqs;
  const uint64_t first = next_;
  // Claimed alone, a slot whose place is known reserves its stored length (see
  // admit); joined by others, the most its plaintext can be.
  Slot& f = slot(first);
  const uint64_t most = f.reserved;
  f.reserved = aloneLocked(f);
  claimSlotLocked(first, seqs);
  next_++;
  const std::optional<BlobPlace>& place = f.place;
  if (!place) return seqs;
  uint64_t stored = place->Length;
  uint64_t skipped = 0;  // reserved by the queued slots passed over
  // Where requests cost little, a load takes no more than its worker's share of the
  // budget: the blobs of one large file lie together in its packs, and a batch of them
  // reserved as the largest chunks each would leave the budget to one or two workers,
  // which then open its blobs one after another while the other cores wait.
  const uint64_t share = limits_.Gather ? budget_ : std::max<uint64_t>(1, budget_ / uint64_t(nWorkers_));
  uint64_t batch = most;
  const uint64_t end = std::min<uint64_t>(base_ + slots_.size(), first + 1 + limits_.BatchWindow);
  for (uint64_t seq = first + 1; seq < end && seqs.size() < limits_.BatchBlobs; ++seq) {
    Slot& n = slot(seq);
    if (n.state != State::Queued) continue;
    const uint64_t rise = seqs.size() == 1 ? most - f.reserved : 0;  // the first's, once joined
    if (reserved_ + rise + skipped + n.reserved > budget_) break;
    if (batch + n.reserved > share) break;
    if (n.place && n.place->Pack == place->Pack && stored + n.place->Length <= limits_.BatchBytes) {
      reserved_ += rise;
      f.reserved += rise;
      stored += n.place->Length;
      batch += n.reserved;
      claimSlotLocked(seq, seqs);
    } else {
      skipped += n.reserved;
    }
  }
  f.admitting = seqs.size() == 1;
  return seqs;
}

std::optional<Result<lib::bufferpool::Buffer>> ContentReadAhead::take(const Context& ctx, uint64_t seq, const ID& id,
                                                                       Item& item) {
  // The handle outlives the lock and goes before the condition: dropping it waits for
  // a running callback, which takes the lock and wakes the condition.
  std::condition_variable ready;
  lib::context::CallbackHandle wake;
  lib::sync::MutexLock l(mu_);
  if (slot(seq).id != id) return std::nullopt;
  if (slot(seq).state != State::Loaded) {
    // Most blobs are ready when their turn comes; only a wait needs the wake-up.
    l.Unlock();
    wake = ctx.OnCancel([this, &ready] {
      lib::sync::MutexLock g(mu_);
      ready.notify_all();
    });
    l.Lock();
    waiters_++;
    slot(seq).waiter = &ready;
    wakeWorkerLocked();
    while (slot(seq).state != State::Loaded && !ctx.Done() && !ctx_.Done()) l.Wait(ready);
    slot(seq).waiter = nullptr;
    waiters_--;
  }
  Slot& s = slot(seq);
  if (s.state != State::Loaded) {
    dropLocked(seq);
    popDoneLocked();
    wakeWorkerLocked();
    Error e = ctx.Err() ? ctx.Err() : ctx_.Err();
    return Result<lib::bufferpool::Buffer>(lib::Fail(e));
  }
  Result<lib::bufferpool::Buffer> r = std::move(s.result);
  // The blob keeps its place while the writer has it: a writer's copy into the page
  // cache holds its buffer as long as a load does.
  if (r) {
    item.held_ += s.reserved;
  } else {
    reserved_ -= s.reserved;
  }
  s.state = State::Done;
  popDoneLocked();
  wakeWorkerLocked();
  return r;
}

void ContentReadAhead::releaseLocked(Item& item, uint64_t bytes) {
  // A buffer that did not come from the read-ahead (a blob out of turn) frees no more
  // than the item holds.
  bytes = std::min(bytes, item.held_);
  if (bytes == 0) return;
  item.held_ -= bytes;
  reserved_ -= bytes;
  wakeWorkerLocked();
}

ContentReadAhead::Item::~Item() {
  // Only the item's own writers change held_, and they are done with it: an item that
  // holds nothing and was taken whole ends without the read-ahead's lock.
  if (held_ == 0 && pos_ >= end_) return;
  lib::sync::MutexLock l(ra_.mu_);
  ra_.releaseLocked(*this, held_);
  if (pos_ >= end_) return;
  for (uint64_t seq = pos_; seq < end_; ++seq) ra_.dropLocked(seq);
  ra_.popDoneLocked();
  ra_.wakeWorkerLocked();
}

void ContentReadAhead::Item::Release(lib::bufferpool::Buffer&& bytes) {
  {
    lib::sync::MutexLock l(ra_.mu_);
    ra_.releaseLocked(*this, bytes.capacity());
  }
  lib::bufferpool::Give(std::move(bytes));  // outside the lock
}

Result<lib::bufferpool::Buffer> ContentReadAhead::Item::LoadBlob(const Context& ctx, BlobType t, const ID& id) {
  if (pos_ < end_ && t == DataBlob) {
    if (auto r = ra_.take(ctx, pos_, id, *this)) {
      pos_++;
      return std::move(*r);
    }
  }
  return ra_.source_.LoadBlob(ctx, t, id);
}

}  // namespace engine1
