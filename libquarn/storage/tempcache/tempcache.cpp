/*
 * Serves cacheable paths from temporary files, which are filled from the target on a miss and from
 * the caller's buffer on a save. Load and LoadStream go through Lookup, which tries the item map,
 * then the predicate, then provide. Batched reads are checked first and go either through this
 * object or straight to the target. The map's lock covers only lookups and updates, never a fetch,
 * while each entry has its own lock for its file. A copy stays in the map until it is replaced,
 * dropped or removed.
 */
#include "libquarn/storage/tempcache/tempcache.h"

#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::tempcache {

namespace errors = lib::errors;

common::LoadResult cacheEntry::Read(std::span<uint8_t> buf, int64_t off) {
  // Waits while a stream over this entry is open, since the stream holds the same lock. A thread
  // must close its own stream before it reads the entry again.
  lib::sync::MutexLock l(mu_);
  size_t n = 0;
  while (n < buf.size()) {
    // The offset moves along with the bytes already read. With a ten-byte copy, a four-byte buf
    // and off 8, the first pass can bring 2 bytes, the next asks at 10 and finds the end, and the
    // result is 2 with ErrUnexpectedEof.
    auto r = f_->ReadAt(buf.subspan(n), off + static_cast<int64_t>(n));
    if (!r) {
      if (errors::Is(r.error(), lib::io::Eof())) break;
      return {n, r.error()};
    }
    // A read that brings nothing counts as the end; without this the loop would ask at the same
    // offset forever.
    if (*r == 0) break;
    n += *r;
  }
  // An empty buf never gets here with n below its size, so it yields 0 and no error, even past the
  // end of the copy.
  if (n < buf.size()) return {n, n == 0 ? lib::io::Eof() : lib::io::ErrUnexpectedEof()};
  return {n, {}};
}

namespace {

// Reads the entry's file under the entry's lock, which it gives back on Close.
class EntryStream final : public lib::io::ReadCloser {
 public:
  EntryStream(std::shared_ptr<cacheEntry> entry, std::unique_lock<lib::sync::Mutex> lock, lib::io::Reader& f)
      : entry_(std::move(entry)), lock_(std::move(lock)), f_(f) {}
  Result<size_t> Read(std::span<uint8_t> p) override {
    // After Close another reader may move the file's position, so a late read is refused rather
    // than given bytes from elsewhere.
    if (!lock_.owns_lock()) return Fail(errors::New("read of a closed stream"));
    return f_.Read(p);
  }
  Error Close() override {
    // The check makes a second Close harmless, as unlocking a lock that is not owned throws. The
    // file itself stays open for later readers.
    if (lock_.owns_lock()) lock_.unlock();
    return {};
  }

 private:
  // Declared before lock_ so that it is destroyed after it: the mutex lives inside the entry and
  // must still exist when the lock lets go.
  std::shared_ptr<cacheEntry> entry_;
  std::unique_lock<lib::sync::Mutex> lock_;
  lib::io::Reader& f_;
};

}  // namespace

Result<std::unique_ptr<lib::io::ReadCloser>> cacheEntry::ReadStream(std::shared_ptr<cacheEntry> self, int64_t off) {
  // Taken before the seek and moved into the stream, so nobody can shift the shared file position
  // between the two. If the seek fails, the lock is released on return.
  std::unique_lock<lib::sync::Mutex> l(mu_);
  auto s = f_->Seek(off, lib::io::Whence::Start);
  if (!s) return Fail(s.error());
  // Refers to the file, not to self, so moving self below does not disturb it. The stream then
  // keeps the entry, and with it the file, alive; self must therefore be this very entry.
  lib::io::Reader& f = *f_;
  return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<EntryStream>(std::move(self), std::move(l), f));
}

Result<EntryPtr> NewEntry(lib::quantumbuffer::QuantumBuffer& qb) {
  auto f = lib::fs::TempFile("", "cache");
  if (!f) return Fail(f.error());
  auto src = qb.GetUnbuffered();
  auto len = qb.Len();
  // The count that comes back, not the length announced, becomes the entry's Size, which provide
  // compares with what the target lists.
  Result<int64_t> copied = len.known ? lib::io::CopyN(**f, *src, len.n) : lib::io::Copy(**f, *src);
  if (!copied) {
    (*f)->Close().Ignore();  // deletes the file
    return Fail(copied.error());
  }
  // The file position is left wherever the copy ended, which does no harm: Read gives its own
  // offsets and ReadStream seeks first.
  return std::make_shared<cacheEntry>(std::move(*f), *copied);
}

// Both numbers only reserve room. The maps may grow beyond them and no copy is evicted to stay
// within them.
itemCache::itemCache(size_t items, size_t intents) {
  items_.reserve(items);
  intents_.reserve(intents);
}

EntryPtr itemCache::Get(const std::string& path) {
  while (true) {
    std::shared_future<void> wait;
    {
      lib::sync::MutexLock l(mu_);
      if (auto it = items_.find(path); it != items_.end()) return it->second;
      auto in = intents_.find(path);
      if (in == intents_.end()) return nullptr;
      // The future is copied so that the wait can happen without mu_. Waiting under the lock would
      // deadlock, because the fetching task needs mu_ to store its result.
      wait = in->second;
    }
    // Being woken does not mean success: after a failed fetch neither map holds the path, and the
    // next pass returns nullptr.
    wait.wait();
  }
}

void itemCache::Set(const std::string& path, EntryPtr e) {
  lib::sync::MutexLock l(mu_);
  items_[path] = std::move(e);
}

void itemCache::Remove(const std::string& path) {
  lib::sync::MutexLock l(mu_);
  // Gives up only the map's share. A reader or stream that already holds the entry keeps its file
  // until it is done.
  items_.erase(path);
}

Error itemCache::Provide(const std::string& path, const itemProviderFunc& provider) {
  std::promise<void> done;
  while (true) {
    std::shared_future<void> wait;
    {
      lib::sync::MutexLock l(mu_);
      if (items_.count(path)) return {};
      auto in = intents_.find(path);
      if (in == intents_.end()) {
        // The first task to find neither a copy nor an intent becomes the fetcher. It leaves the
        // loop at once, so the promise's future is taken only once, as the standard requires.
        intents_.emplace(path, done.get_future().share());
        break;
      }
      wait = in->second;
    }
    // Waiters start over: they find the copy, or after a failure one of them publishes a new
    // intent and fetches.
    wait.wait();
  }
  auto entry = provider();
  // Storing the copy, waking the waiters and erasing the intent happen under one lock. A woken
  // task needs mu_ to look again, so it cannot see the finished intent without its outcome.
  lib::sync::MutexLock l(mu_);
  if (entry) items_[path] = *entry;
  done.set_value();
  intents_.erase(path);
  if (!entry) return entry.error();
  return {};
}

CacheBackend::CacheBackend(std::shared_ptr<StorageLocation> target, CheckIsCachableFunc isCachable, size_t items,
                           size_t intents)
    : target_(std::move(target)), isCachable_(std::move(isCachable)), cache_(items, intents) {}

Result<EntryPtr> CacheBackend::provide(const Context& ctx, const std::string& path) {
  // Set only when this call did the fetching. The caller then gets its copy even if another task
  // removes the path from the map meanwhile.
  EntryPtr mine;
  Error e = cache_.Provide(path, [&]() -> Result<EntryPtr> {
    auto st = target_->Stat(ctx, path);
    if (!st) return Fail(st.error());
    auto stream = target_->LoadStream(ctx, path, 0, st->Size);
    if (!stream) return Fail(stream.error());
    std::shared_ptr<lib::io::ReadCloser> rc(std::move(*stream));
    auto qb = lib::quantumbuffer::FromReader(rc);
    auto entry = NewEntry(*qb);
    // Closed before either result is looked at, so a failed copy does not leave the stream open;
    // the copy's error takes precedence over the close error.
    Error ce = rc->Close();
    if (!entry) return entry;
    if (ce) return Fail(ce);
    // An answer shorter or longer than the object the store just listed is the
    // transport's fault, not the object's: it is not kept, and the next read asks again.
    if ((*entry)->Size() != st->Size) {
      return Fail(errors::Errorf("%s came back with %d bytes, where the storage lists %d", path, (*entry)->Size(),
                                 st->Size));
    }
    mine = *entry;
    return entry;
  });
  if (e) return Fail(e);
  if (mine) return mine;
  if (EntryPtr other = cache_.Get(path)) return other;
  return Fail(errors::New("Illogical provide call for cache entry"));
}

// The copy to read for path: an existing one, or a new one when the path is
// cacheable; none (fromTarget set) when the target is to serve the read.
Result<EntryPtr> CacheBackend::Lookup(const Context& ctx, std::string_view path, bool& fromTarget) {
  fromTarget = false;
  std::string p(path);
  // A copy at hand is used without asking the predicate, so a predicate that fails or has changed
  // its answer does not affect it.
  if (EntryPtr e = cache_.Get(p)) return e;
  auto cachable = isCachable_(path);
  if (!cachable) return Fail(cachable.error());
  if (!*cachable) {
    fromTarget = true;
    // A successful result holding a null pointer: callers must test fromTarget before they
    // dereference it.
    return EntryPtr();
  }
  return provide(ctx, p);
}

common::LoadResult CacheBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf,
                                      int64_t off) {
  bool fromTarget;
  auto e = Lookup(ctx, path, fromTarget);
  if (!e) return {0, e.error()};
  if (fromTarget) return target_->Load(ctx, path, buf, off);
  return (*e)->Read(buf, off);
}

Result<std::unique_ptr<lib::io::ReadCloser>> CacheBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                      int64_t off, int64_t length) {
  bool fromTarget;
  auto e = Lookup(ctx, path, fromTarget);
  if (!e) return Fail(e.error());
  if (fromTarget) return target_->LoadStream(ctx, path, off, length);
  // The stream runs to the end of the copy whatever length says, so a caller that wants fewer
  // bytes stops by itself.
  return (*e)->ReadStream(*e, off);
}

Result<bool> CacheBackend::AnyThroughCache(const std::vector<common::LoadMultiParams>& reqs) {
  for (const auto& q : reqs) {
    // This can wait for a fetch of the path in flight. The loop stops at the first hit, so a
    // predicate error for a later path is not seen.
    bool through = cache_.Get(q.FilePath) != nullptr;
    if (!through) {
      auto c = isCachable_(q.FilePath);
      if (!c) return Fail(c.error());
      through = *c;
    }
    if (through) return true;
  }
  return false;
}

Result<std::vector<std::vector<uint8_t>>> CacheBackend::LoadMulti(const Context& ctx,
                                                                  const std::vector<common::LoadMultiParams>& reqs) {
  auto through = AnyThroughCache(reqs);
  if (!through) return Fail(through.error());
  // Passing this object rather than the target lets the batch use the copies; paths that are not
  // cacheable still reach the target.
  if (*through) return common::LoadMultiFallback(ctx, *this, reqs);
  return target_->LoadMulti(ctx, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> CacheBackend::LoadMultiBuffers(
    const Context& ctx, const std::vector<common::LoadMultiParams>& reqs) {
  auto through = AnyThroughCache(reqs);
  if (!through) return Fail(through.error());
  if (*through) return common::LoadMultiFallbackBuffers(ctx, *this, reqs);
  return target_->LoadMultiBuffers(ctx, reqs);
}

Result<std::vector<uint8_t>> CacheBackend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Error CacheBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                         std::string_view tmpdir) {
  auto cachable = isCachable_(path);
  if (!cachable) return cachable.error();
  if (!*cachable) return target_->Save(ctx, path, buf, tmpdir);
  // The bytes are needed twice, for the upload and for the local copy, so both buffers are built
  // over one rereadable source.
  auto rsa = buf.GetBuffered();
  if (!rsa) return rsa.error();
  auto upload = lib::quantumbuffer::FromReadSeekerAt(*rsa);
  if (!upload) return upload.error();
  // The target comes first: if the upload fails, the cache is left as it was and no copy of an
  // unsaved object appears.
  if (Error e = target_->Save(ctx, path, **upload, tmpdir)) return e;
  // The object is on the target now; a copy that cannot be made is still an error.
  auto again = lib::quantumbuffer::FromReadSeekerAt(*rsa);
  if (!again) return again.error();
  auto entry = NewEntry(**again);
  if (!entry) return entry.error();
  // Replaces an older copy of the path, so later reads see the bytes just saved.
  cache_.Set(std::string(path), *entry);
  return {};
}

void CacheBackend::Drop(std::string_view path) { cache_.Remove(std::string(path)); }

Error CacheBackend::Remove(const Context& ctx, std::string_view path) {
  // If the target refuses, the object may still be there, so its copy is kept.
  if (Error e = target_->Remove(ctx, path)) return e;
  cache_.Remove(std::string(path));
  return {};
}

Error CacheBackend::AssertDirExists(const Context& ctx, std::string_view dir) {
  return target_->AssertDirExists(ctx, dir);
}
Error CacheBackend::Close() { return target_->Close(); }
Error CacheBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return target_->DeleteDirRecursive(ctx, dir);
}
std::shared_ptr<lib::freespace::Information> CacheBackend::FreeSpace() { return target_->FreeSpace(); }
int64_t CacheBackend::GetDownloadedByteCount() { return target_->GetDownloadedByteCount(); }
int64_t CacheBackend::GetUploadedByteCount() { return target_->GetUploadedByteCount(); }
Error CacheBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return target_->List(ctx, dir, recursive, fn);
}
// Asks the target even when a copy exists, so the answer describes the stored object, not the
// copy.
Result<common::FileInfo> CacheBackend::Stat(const Context& ctx, std::string_view path) {
  return target_->Stat(ctx, path);
}
Error CacheBackend::StatList(const Context& ctx, std::string_view dir, bool recursive,
                             const common::StatListFunc& fn) {
  return target_->StatList(ctx, dir, recursive, fn);
}
Result<int64_t> CacheBackend::StorageSize(const Context& ctx, std::string_view dir) {
  return target_->StorageSize(ctx, dir);
}
Result<bool> CacheBackend::Test(const Context& ctx, std::string_view path) { return target_->Test(ctx, path); }

}  // namespace libquarn::storage::tempcache
