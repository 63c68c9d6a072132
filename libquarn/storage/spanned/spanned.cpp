/*
 * Presents several storage locations as one. Calls that name a single path first go through
 * find(), which asks the targets in parallel and yields the holder, and are then forwarded to it.
 * Calls about a directory or about totals visit the targets one after another and merge the
 * answers. A path found nowhere makes reads fail, while Save asks FreeSpaceChecker for a target.
 * That checker's thread re-reads free space at intervals and publishes its choice in one atomic
 * word, which writers read without a lock. The thread must end before the targets are closed.
 */
#include "libquarn/storage/spanned/spanned.h"

#include <condition_variable>
#include <mutex>
#include <random>

#include "lib/sync/thread_safety.h"

namespace libquarn::storage::spanned {

namespace errors = lib::errors;

namespace {
constexpr uint64_t kGiB = 1ULL << 30;
// Strategy 801 with index 2 becomes (801 << 32) | 2; shifting right by 32 gives back 801 and
// truncating to 32 bits gives back 2.
uint64_t Pack(int32_t strategy, uint32_t index) { return (static_cast<uint64_t>(strategy) << 32) | index; }
}  // namespace

// With 50 of 100 bytes free and 10 of 100 free, the estimated capacities are 50 / 0.5 = 100 and 10
// / 0.1 = 100, so 60 bytes are available and the usage is 1 - 60 / 200 = 0.7. UsedPercent is a
// share between 0 and 1, not a number up to 100.
StorageFreeSpaceInfo Combine(const std::vector<std::shared_ptr<lib::freespace::Information>>& infos) {
  StorageFreeSpaceInfo out;
  bool unlimited = false;
  double avail = 0, capacity = 0;
  for (const auto& i : infos) {
    TargetFreeSpace t{i->IsUnlimited(), i->Usage(), i->Available()};
    out.Targets.push_back(t);
    unlimited = unlimited || t.Unlimited;
    avail += static_cast<double>(t.AvailableBytes);
    // A full target adds nothing free; its size cannot be told from what is free.
    if (t.UsedPercent < 1) capacity += static_cast<double>(t.AvailableBytes) / (1 - t.UsedPercent);
  }
  // One unlimited target is enough for fixed figures to replace the sums, but out.Targets has
  // already been filled with every target's own numbers.
  if (unlimited) {
    out.Unlimited = true;
    out.UsedPercent = 0.01f;
    out.AvailableBytes = lib::freespace::Unlimited::kAvailable;
    return out;
  }
  out.AvailableBytes = static_cast<uint64_t>(avail);
  // A capacity of zero means that no target contributed any free bytes, or that the list was
  // empty; reporting 1.0 avoids dividing by zero.
  out.UsedPercent = capacity > 0 ? static_cast<float>(1 - avail / capacity) : 1.0f;
  return out;
}

// The state starts as kRandom, so a write that arrives before the first recalculation gets a
// random target. WithoutCancel detaches the worker from the caller's cancellation, which leaves
// Stop() as what ends it. The thread starts last, once the members it reads are set.
FreeSpaceChecker::FreeSpaceChecker(const Context& ctx, std::vector<std::shared_ptr<StorageLocation>> targets)
    : knownLSDs_(std::move(targets)), state_(Pack(kRandom, 0)) {
  auto wc = lib::context::WithCancel(lib::context::WithoutCancel(ctx));
  stopWorker_ = wc.cancel;
  thread_ = std::thread([this, c = wc.ctx] { worker(c); });
}

FreeSpaceChecker::~FreeSpaceChecker() { Stop(); }

// Cancels first and then joins, so a recalculation already under way has finished when this
// returns. It runs again from Close() and the destructors; joinable() keeps a later call from
// joining twice.
void FreeSpaceChecker::Stop() {
  stopWorker_();
  if (thread_.joinable()) thread_.join();
}

void FreeSpaceChecker::worker(Context ctx) {
  while (!ctx.Done()) {
    auto d = recalculateNow();
    // The wait takes the cancellable context, so Stop() need not sit out a pause of up to 180
    // seconds.
    if (lib::context::Sleep(ctx, d)) return;
  }
}

// Picks one of three tiers. With more than 10 GiB free on every target, writes are spread at
// random; otherwise the least used target above 1 GiB is fixed; otherwise the one with the most
// free bytes. The scarcer the space, the sooner the next look: 180, 30 or 3 seconds. For 50 of
// 100, 5 of 10 and 80 of 100 GiB free, the second target misses the first tier, the usages are
// 0.5, 0.5 and 0.2, and index 2 is fixed for 30 seconds.
std::chrono::nanoseconds FreeSpaceChecker::recalculateNow() {
  size_t above10 = 0, lowest = 0, most = 0;
  bool anyAbove1 = false;
  float lowestUsage = 0;
  uint64_t mostAvail = 0;
  for (size_t i = 0; i < knownLSDs_.size(); i++) {
    auto fs = knownLSDs_[i]->FreeSpace();
    uint64_t a = fs->Available();
    if (a > 10 * kGiB) above10++;
    // Both comparisons are strict: exactly 1 GiB free does not qualify, and on equal usage the
    // earlier target stays. anyAbove1 lets the first qualifying target in, since lowestUsage holds
    // no real value until then.
    if (a > kGiB && (!anyAbove1 || fs->Usage() < lowestUsage)) {
      anyAbove1 = true;
      lowest = i;
      lowestUsage = fs->Usage();
    }
    if (i == 0 || a > mostAvail) {
      most = i;
      mostAvail = a;
    }
  }
  if (above10 == knownLSDs_.size()) {
    state_.store(Pack(kRandom, 0));
    return std::chrono::seconds(180);
  }
  if (anyAbove1) {
    state_.store(Pack(kFixed, static_cast<uint32_t>(lowest)));
    return std::chrono::seconds(30);
  }
  state_.store(Pack(kFixed, static_cast<uint32_t>(most)));
  return std::chrono::seconds(3);
}

// Loads the word once, so strategy and index belong to the same recalculation even if the worker
// stores a new one meanwhile.
size_t FreeSpaceChecker::GetLSDForWrite() {
  uint64_t s = state_.load();
  if (static_cast<int32_t>(s >> 32) == kFixed) return static_cast<uint32_t>(s);
  // One generator per thread, because a standard engine must not be used by several threads at
  // once without a lock.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // The distribution includes both ends, hence size() - 1. This needs at least one target, which
  // Open() ensures by refusing an empty list.
  return std::uniform_int_distribution<size_t>(0, knownLSDs_.size() - 1)(rng);
}

// targets_ is declared before fsc_ and so is initialised first; the checker receives the member,
// as the parameter has been moved from by then.
SpannedBackend::SpannedBackend(const Context& ctx, std::vector<std::shared_ptr<StorageLocation>> targets)
    : targets_(std::move(targets)), fsc_(std::make_unique<FreeSpaceChecker>(ctx, targets_)) {}

SpannedBackend::~SpannedBackend() { fsc_->Stop(); }

// Starts one thread per target and waits until one reports the path or all have answered. The
// first positive answer to arrive wins, not the lowest index. Errors are handed back only when
// nothing was found, so a target that is down does not hide an object held by another.
SpannedBackend::Found SpannedBackend::find(const Context& ctx, std::string_view path) {
  struct State {
    lib::sync::Mutex mu;
    std::condition_variable cv;
    size_t done GUARDED_BY(mu) = 0;
    std::optional<size_t> first GUARDED_BY(mu);
    std::vector<Error> errs GUARDED_BY(mu);
  };
  auto st = std::make_shared<State>();
  {
    lib::sync::MutexLock l(st->mu);
    // Sized before any thread starts, so each task writes to its own slot and the errors come out
    // in target order.
    st->errs.resize(targets_.size());
  }
  auto child = lib::context::WithCancel(ctx);
  std::vector<std::thread> tasks;
  std::string p(path);
  for (size_t i = 0; i < targets_.size(); i++) {
    tasks.emplace_back([st, i, p, t = targets_[i], c = child.ctx] {
      auto r = t->Test(c, p);
      lib::sync::MutexLock l(st->mu);
      if (r && *r && !st->first) st->first = i;
      if (!r) st->errs[i] = r.error();
      st->done++;
      st->cv.notify_all();
    });
  }
  Found out;
  {
    lib::sync::MutexLock l(st->mu);
    while (!(st->first || st->done == targets_.size())) l.Wait(st->cv);
    if (st->first) out.target = targets_[*st->first];
  }
  // Cancelling before the joins tells the lookups still running to give up once the answer is
  // known. The joins then keep any thread from outliving the call.
  child.cancel();
  for (auto& t : tasks) t.join();
  if (!out.target) {
    lib::sync::MutexLock l(st->mu);
    for (auto& e : st->errs)
      if (e) out.errs.push_back(e);
    // Adds the caller's own cancellation, so that an interrupted lookup is not taken for proof
    // that the path is absent.
    if (Error e = ctx.Err()) out.errs.push_back(e);
  }
  return out;
}

// Asks every target even after a failure, since a new object may be placed on any of them. Combine
// skips the empty entries, so the result is an error only if some target failed.
Error SpannedBackend::AssertDirExists(const Context& ctx, std::string_view dir) {
  std::vector<Error> errs;
  for (auto& t : targets_) errs.push_back(t->AssertDirExists(ctx, dir));
  return errors::Combine(std::move(errs));
}

// The checker stops first, so it cannot ask a closed target for its free space.
Error SpannedBackend::Close() {
  fsc_->Stop();
  std::vector<Error> errs;
  for (auto& t : targets_) errs.push_back(t->Close());
  return errors::Combine(std::move(errs));
}

Error SpannedBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  std::vector<Error> errs;
  for (auto& t : targets_) errs.push_back(t->DeleteDirRecursive(ctx, dir));
  return errors::Combine(std::move(errs));
}

std::shared_ptr<lib::freespace::Information> SpannedBackend::FreeSpace() {
  std::vector<std::shared_ptr<lib::freespace::Information>> infos;
  for (auto& t : targets_) infos.push_back(t->FreeSpace());
  return std::make_shared<StorageFreeSpaceInfo>(Combine(infos));
}

int64_t SpannedBackend::GetDownloadedByteCount() {
  int64_t n = 0;
  for (auto& t : targets_) n += t->GetDownloadedByteCount();
  return n;
}

int64_t SpannedBackend::GetUploadedByteCount() {
  int64_t n = 0;
  for (auto& t : targets_) n += t->GetUploadedByteCount();
  return n;
}

// Targets share one callback and are listed in turn. The first error ends the listing, by which
// time fn may already have received entries from earlier targets.
Error SpannedBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  for (auto& t : targets_)
    if (Error e = t->List(ctx, dir, recursive, fn)) return e;
  return {};
}

Error SpannedBackend::StatList(const Context& ctx, std::string_view dir, bool recursive,
                               const common::StatListFunc& fn) {
  for (auto& t : targets_)
    if (Error e = t->StatList(ctx, dir, recursive, fn)) return e;
  return {};
}

namespace {
Error NotFound() { return errors::New("Couldn't find target handle over spanned backend"); }
}  // namespace

common::LoadResult SpannedBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf,
                                        int64_t off) {
  auto f = find(ctx, path);
  if (!f.target) return {0, NotFound()};
  return f.target->Load(ctx, path, buf, off);
}

Result<std::vector<uint8_t>> SpannedBackend::LoadFull(const Context& ctx, std::string_view path) {
  auto f = find(ctx, path);
  if (!f.target) return Fail(NotFound());
  return f.target->LoadFull(ctx, path);
}

// Passes this backend rather than a single target to the fallback, because the paths of one batch
// may lie on different targets.
Result<std::vector<std::vector<uint8_t>>> SpannedBackend::LoadMulti(const Context& ctx,
                                                                    const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiFallback(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> SpannedBackend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiFallbackBuffers(ctx, *this, reqs);
}

Result<std::unique_ptr<lib::io::ReadCloser>> SpannedBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                        int64_t off, int64_t length) {
  auto f = find(ctx, path);
  if (!f.target) return Fail(NotFound());
  return f.target->LoadStream(ctx, path, off, length);
}

Result<common::FileInfo> SpannedBackend::Stat(const Context& ctx, std::string_view path) {
  auto f = find(ctx, path);
  if (!f.target) return Fail(NotFound());
  return f.target->Stat(ctx, path);
}

// With no holder and no errors the combined error is empty, so removing an absent path succeeds.
// If some target could not answer, its error is returned, as the object may still be there.
Error SpannedBackend::Remove(const Context& ctx, std::string_view path) {
  auto f = find(ctx, path);
  if (f.target) return f.target->Remove(ctx, path);
  // Absent everywhere only when every target said so.
  return errors::Combine(std::move(f.errs));
}

// An existing object is overwritten on the target that holds it, whatever the free space, because
// a second copy elsewhere would make later lookups ambiguous. Only a path that find() did not
// locate goes where the checker points.
Error SpannedBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                           std::string_view tmpdir) {
  auto f = find(ctx, path);
  if (f.target) return f.target->Save(ctx, path, buf, tmpdir);
  return targets_[fsc_->GetLSDForWrite()]->Save(ctx, path, buf, tmpdir);
}

// One failing target fails the whole call, as a partial sum would understate the size.
Result<int64_t> SpannedBackend::StorageSize(const Context& ctx, std::string_view dir) {
  int64_t n = 0;
  for (auto& t : targets_) {
    auto s = t->StorageSize(ctx, dir);
    if (!s) return Fail(s.error());
    n += *s;
  }
  return n;
}

// Gives three outcomes: true once any target has the path, an error when none has it but some
// could not answer, and false when all of them denied it.
Result<bool> SpannedBackend::Test(const Context& ctx, std::string_view path) {
  auto f = find(ctx, path);
  if (f.target) return true;
  if (Error e = errors::Combine(std::move(f.errs))) return Fail(e);
  return false;
}

Result<std::shared_ptr<StorageLocation>> Open(const Context& ctx,
                                              std::vector<std::shared_ptr<StorageLocation>> targets) {
  if (targets.empty()) return Fail(errors::New("Spanning zero targets"));
  // A single target is returned as it is, which spares the checker thread and the lookup before
  // each call.
  if (targets.size() == 1) return targets[0];
  return std::shared_ptr<StorageLocation>(std::make_shared<SpannedBackend>(ctx, std::move(targets)));
}

}  // namespace libquarn::storage::spanned
