/*
 * Puts call counting and injected errors, delays and byte changes in front of the engine's storage
 * adapter, which works on an in-memory location. An operation first passes through Enter, which
 * counts it and collects the faults that match; an injected error returns before the adapter is
 * reached, and byte changes are applied to what the adapter loaded. Folder requests come from the
 * other side, through a hook on the location. The mutex guards the fault list and the counters,
 * not the stored data.
 */
#include "tests/support/memory_backend.h"

#include <cerrno>
#include <cstring>

#include "engine1/backend/layout.h"
#include "lib/fs/fs.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/common/common.h"

namespace tests::support {

namespace {

// A stream over bytes that a fault has changed.
class OwnedReader final : public lib::io::ReadCloser {
 public:
  explicit OwnedReader(std::vector<uint8_t> b) : bytes_(std::move(b)), r_(std::span<const uint8_t>(bytes_)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }
  Error Close() override { return {}; }

 private:
  // Must stay declared before r_, which is built as a view of these bytes and needs them in place
  // by then.
  std::vector<uint8_t> bytes_;
  lib::io::BytesReader r_;
};

}  // namespace

MemoryBackend::MemoryBackend() : loc_(std::make_shared<MemoryLocation>()), adapter_(loc_) {
  loc_->fail = [this](std::string_view op, std::string_view) -> Error {
    // Other operations pass without being counted here, since the Backend methods have already
    // done so. An empty error lets the location go on.
    if (op != "AssertDirExists") return {};
    return Enter(Context::Background(), Op::MakeDir, nullptr).err;
  };
}

const char* OpName(Op op) {
  // Indexed by the value of Op, so the order must follow the enum: Op::Load is 8 and finds "Load".
  // A new operation needs its name at the same place.
  static const char* names[] = {"AssertValidPrePrefix", "Close", "CreateFromAlreadyOpen", "DeleteEntireForPrePrefix",
                                "FreeSpace", "GetDownloadedByteCount", "GetUploadedByteCount", "List", "Load",
                                "LoadFull", "LoadMulti", "LoadStream", "MaybeEnableCaching", "Remove", "Save",
                                "Stat", "StatList", "StopNewCachedWrites", "StorageSize", "Test", "MakeDir"};
  return names[static_cast<int>(op)];
}

void MemoryBackend::AddFault(Fault f) {
  std::lock_guard l(mu_);
  // The fault's own count starts at 0 here, so calls made before it was added do not count towards
  // nth.
  faults_.push_back(Armed{std::move(f)});
}

void MemoryBackend::ClearFaults() {
  std::lock_guard l(mu_);
  faults_.clear();
}

int MemoryBackend::Calls(Op op) const {
  std::lock_guard l(mu_);
  // Enter keeps the total under "*" beside the counts per type. Looking up with find leaves the
  // map unchanged when the operation was never called.
  auto it = calls_.find({op, "*"});
  return it == calls_.end() ? 0 : it->second;
}

int MemoryBackend::Calls(Op op, const FileType& t) const {
  std::lock_guard l(mu_);
  auto it = calls_.find({op, t.value});
  return it == calls_.end() ? 0 : it->second;
}

void MemoryBackend::ResetCalls() {
  std::lock_guard l(mu_);
  // Faults keep their own counts: one waiting for its third call still counts from when it was
  // added.
  calls_.clear();
}

MemoryBackend::Hit MemoryBackend::Enter(const Context& ctx, Op op, const FileType* t) {
  Hit hit;
  lib::clock::Duration delay{};
  {
    std::lock_guard l(mu_);
    calls_[{op, "*"}]++;
    if (t) calls_[{op, t->value}]++;
    for (Armed& a : faults_) {
      if (a.f.op != op) continue;
      // A fault limited to a type never matches a call that has none, such as Close or
      // StorageSize.
      if (a.f.type && (!t || *a.f.type != *t)) continue;
      // Matching calls are counted even outside the window. With nth 2 and times 2, call 1 passes,
      // calls 2 and 3 are hit and call 4 passes again; with nth 0 the window is not checked.
      const int n = ++a.seen;
      if (a.f.nth > 0 && (n < a.f.nth || n >= a.f.nth + a.f.times)) continue;
      // When several faults hit one call, their delays add up, the error of the one added first
      // wins, and the byte changes run in the order they were added.
      delay += a.f.delay;
      if (a.f.err && !hit.err) hit.err = a.f.err;
      if (a.f.mutate) hit.mutate.push_back(a.f.mutate);
    }
  }
  // The wait comes after the lock is released, so a delayed call does not hold up calls on other
  // threads.
  if (delay > lib::clock::Duration::zero()) {
    // An error from the wait, such as a cancelled context, replaces the injected one.
    if (Error err = lib::context::Sleep(ctx, delay)) hit.err = err;
  }
  return hit;
}

// ---- direct access

std::optional<std::vector<uint8_t>> MemoryBackend::Get(const std::string& path) const {
  // Asking first keeps a missing path (nullopt) apart from an empty file (an empty vector).
  if (!loc_->Has(path)) return std::nullopt;
  std::string s = loc_->Get(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void MemoryBackend::Put(const std::string& path, std::vector<uint8_t> bytes) {
  loc_->Put(path, std::string(bytes.begin(), bytes.end()));
}

// ---- Backend: the call is counted and the faults applied, then the adapter does it.

Error MemoryBackend::AssertValidPrePrefix(const Context& ctx, std::string_view dir) {
  if (Error err = Enter(ctx, Op::AssertValidPrePrefix, nullptr).err) return err;
  return adapter_.AssertValidPrePrefix(ctx, dir);
}

Error MemoryBackend::Close() {
  // An injected error leaves closed_ false and the adapter open, so a later Close can still
  // succeed.
  if (Error err = Enter(Context::Background(), Op::Close, nullptr).err) return err;
  closed_ = true;
  return adapter_.Close();
}

Error MemoryBackend::CreateFromAlreadyOpen(const Context& ctx) {
  if (Error err = Enter(ctx, Op::CreateFromAlreadyOpen, nullptr).err) return err;
  return adapter_.CreateFromAlreadyOpen(ctx);
}

Error MemoryBackend::DeleteEntireForPrePrefix(const Context& ctx, std::string_view dir) {
  if (Error err = Enter(ctx, Op::DeleteEntireForPrePrefix, nullptr).err) return err;
  return adapter_.DeleteEntireForPrePrefix(ctx, dir);
}

std::shared_ptr<lib::freespace::Information> MemoryBackend::FreeSpace() {
  // The return type has no room for an error, so a fault can only delay this call. The same holds
  // for the byte counts and the two caching methods.
  Enter(Context::Background(), Op::FreeSpace, nullptr);
  return adapter_.FreeSpace();
}

int64_t MemoryBackend::GetDownloadedByteCount() {
  Enter(Context::Background(), Op::GetDownloadedByteCount, nullptr);
  return adapter_.GetDownloadedByteCount();
}

int64_t MemoryBackend::GetUploadedByteCount() {
  Enter(Context::Background(), Op::GetUploadedByteCount, nullptr);
  return adapter_.GetUploadedByteCount();
}

Error MemoryBackend::List(const Context& ctx, const Handle& h, const std::function<Error(const std::string&)>& fn) {
  // On an injected error fn is not called at all.
  if (Error err = Enter(ctx, Op::List, &h.Type).err) return err;
  return adapter_.List(ctx, h, fn);
}

Error MemoryBackend::StatList(const Context& ctx, const Handle& h,
                              const std::function<Error(const libquarn::storage::common::StatListInfo&)>& fn) {
  if (Error err = Enter(ctx, Op::StatList, &h.Type).err) return err;
  return adapter_.StatList(ctx, h, fn);
}

Result<size_t> MemoryBackend::Load(const Context& ctx, const Handle& h, std::span<uint8_t> buf, int64_t off) {
  Hit hit = Enter(ctx, Op::Load, &h.Type);
  if (hit.err) return lib::Fail(hit.err);
  auto n = adapter_.Load(ctx, h, buf, off);
  if (n && !hit.mutate.empty()) {
    // The changes see only the bytes that were read, not the unused end of buf. If 100 bytes are
    // cut to 60, the caller gets 60; if they grow past the buffer, the excess is dropped.
    std::vector<uint8_t> part(buf.begin(), buf.begin() + static_cast<int64_t>(*n));
    for (auto& m : hit.mutate) m(part);
    // A change that cuts the bytes short gives fewer of them.
    const size_t given = std::min(part.size(), buf.size());
    std::copy_n(part.begin(), given, buf.begin());
    return given;
  }
  return n;
}

Result<std::vector<uint8_t>> MemoryBackend::LoadFull(const Context& ctx, const Handle& h) {
  Hit hit = Enter(ctx, Op::LoadFull, &h.Type);
  if (hit.err) return lib::Fail(hit.err);
  auto bytes = adapter_.LoadFull(ctx, h);
  if (bytes) {
    // The changes work on the result itself, so they may also alter its length.
    for (auto& m : hit.mutate) m(*bytes);
  }
  return bytes;
}

Result<size_t> MemoryBackend::LoadSplit(const Context& ctx, const Handle& h, std::span<uint8_t> head,
                                        std::span<uint8_t> rest, int64_t off) {
  std::vector<uint8_t> all(head.size() + rest.size());
  auto n = Load(ctx, h, all, off);
  if (!n) return n;
  // A short read fills head first: with a head of 16 and 50 bytes read, 16 go to head and 34 to
  // rest; with 10 read, all go to head and rest stays untouched.
  const size_t first = std::min(*n, head.size());
  std::copy_n(all.begin(), first, head.begin());
  std::copy_n(all.begin() + static_cast<ptrdiff_t>(first), *n - first, rest.begin());
  return n;
}

Result<std::vector<std::vector<uint8_t>>> MemoryBackend::LoadMulti(const Context& ctx,
                                                                   const std::vector<engine1::LoadMultiParams>& reads) {
  // An empty batch has no first read to take a type from, so only faults without a type can hit
  // it.
  Hit hit = Enter(ctx, Op::LoadMulti, reads.empty() ? nullptr : &reads.front().H.Type);
  if (hit.err) return lib::Fail(hit.err);
  auto out = adapter_.LoadMulti(ctx, reads);
  if (out) {
    for (auto& b : *out) {
      // The batch counts as one call, but each change is applied to each of its buffers.
      for (auto& m : hit.mutate) m(b);
    }
  }
  return out;
}

Result<std::unique_ptr<lib::io::ReadCloser>> MemoryBackend::LoadStream(const Context& ctx, const Handle& h,
                                                                       int64_t off, int64_t length) {
  Hit hit = Enter(ctx, Op::LoadStream, &h.Type);
  if (hit.err) return lib::Fail(hit.err);
  auto st = adapter_.LoadStream(ctx, h, off, length);
  if (!st || hit.mutate.empty()) return st;
  // A change needs all the bytes at once, so the stream is read to its end here. A read error
  // therefore comes from this call and not from a later Read.
  auto bytes = lib::io::ReadAll(**st);
  (*st)->Close().Ignore();
  if (!bytes) return lib::Fail(bytes.error());
  for (auto& m : hit.mutate) m(*bytes);
  return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<OwnedReader>(std::move(*bytes)));
}

bool MemoryBackend::MaybeEnableCaching() {
  Enter(Context::Background(), Op::MaybeEnableCaching, nullptr);
  if (!cachingAvailable_) return false;
  // The flags are set only the first time, so asking again after StopNewCachedWrites does not turn
  // new cached writes back on.
  if (!cachingEnabled_) {
    cachingEnabled_ = true;
    newCachedWrites_ = true;
  }
  return true;
}

void MemoryBackend::StopNewCachedWrites() {
  Enter(Context::Background(), Op::StopNewCachedWrites, nullptr);
  // cachingEnabled_ stays as it is: only the writing of new copies is recorded as stopped.
  newCachedWrites_ = false;
  adapter_.StopNewCachedWrites();
}

Error MemoryBackend::Remove(const Context& ctx, const Handle& h) {
  // An injected error leaves the file in the store, as a failed removal would.
  if (Error err = Enter(ctx, Op::Remove, &h.Type).err) return err;
  return adapter_.Remove(ctx, h);
}

Error MemoryBackend::Save(const Context& ctx, const Handle& h, lib::quantumbuffer::QuantumBuffer& buf) {
  // A failed save returns before buf is read or anything is stored.
  if (Error err = Enter(ctx, Op::Save, &h.Type).err) return err;
  return adapter_.Save(ctx, h, buf);
}

Result<libquarn::storage::common::FileInfo> MemoryBackend::Stat(const Context& ctx, const Handle& h) {
  if (Error err = Enter(ctx, Op::Stat, &h.Type).err) return lib::Fail(err);
  return adapter_.Stat(ctx, h);
}

Result<int64_t> MemoryBackend::StorageSize(const Context& ctx, std::string_view dir) {
  if (Error err = Enter(ctx, Op::StorageSize, nullptr).err) return lib::Fail(err);
  return adapter_.StorageSize(ctx, dir);
}

Result<bool> MemoryBackend::Test(const Context& ctx, const Handle& h) {
  // An injected error gives a failed Result, which the caller can tell from a plain false.
  if (Error err = Enter(ctx, Op::Test, &h.Type).err) return lib::Fail(err);
  return adapter_.Test(ctx, h);
}

}  // namespace tests::support
