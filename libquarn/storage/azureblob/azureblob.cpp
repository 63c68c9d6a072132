/*
 * Keeps a storage location in a blob container through Client, which makes the signed requests.
 * Open checks the location, builds the client and creates the container; after that a read, stat
 * or removal takes a connection token from sem_ and makes its request. Save picks one request or
 * staged blocks by size. In the block path a reader thread cuts the data and feeds BlockQueue,
 * uploader threads empty it, and the list is committed once all of them are joined. List and
 * StatList are thin layers over Walk, which pages through blob names by prefix.
 */
#include "libquarn/storage/azureblob/azureblob.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "lib/bufferpool/bufferpool.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/freespace/freespace.h"
#include "lib/httpclient/httpclient.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::azureblob {

namespace errors = lib::errors;
namespace http = lib::httpclient;
using lib::semaphore::Token;

// Both numbers are padded to 16 hex digits, so all IDs have the same length, which the service
// demands of the blocks of one blob. The block [0, 4194304) encodes
// "00000000000000000000000000400000".
std::string BlockID(int64_t start, int64_t end) {
  return lib::encoding::base64::StdEncoding().EncodeToString(
      lib::fmt::Sprintf("%016x%016x", static_cast<uint64_t>(start), static_cast<uint64_t>(end)));
}

RealmChoice ChooseRealm(std::string_view realm, std::string_view publicRealm) {
  RealmChoice c;
  if (realm.empty()) realm = publicRealm;
  if (realm.starts_with("http://")) {
    c.UseHTTPS = false;
    realm.remove_prefix(7);
  } else if (realm.starts_with("https://")) {
    realm.remove_prefix(8);
  }
  while (realm.ends_with('/')) realm.remove_suffix(1);
  c.Realm = std::string(realm);
  return c;
}

// ServiceStatus gives 0 for an error without a service reply, such as a broken connection, so
// those are retried along with 500 to 599, while a 404 or 409 is returned at once. Each attempt
// runs op from its start, so op must rewind whatever it reads.
Error RetryOn500(const Context& ctx, const std::function<Error(const Context&)>& op) {
  return lib::retry::Call(ctx, [&](const Context& actx) -> lib::retry::Outcome {
    Error e = op(actx);
    if (!e) return {};
    const int st = ServiceStatus(e);
    return {e, st == 0 || (st >= 500 && st <= 599)};
  });
}

// A null semaphore is replaced by one without a limit, so the methods can use *sem_ unchecked.
AzureBlobBackend::AzureBlobBackend(std::unique_ptr<Client> client, std::string container,
                                   std::shared_ptr<lib::throttled::Domain> td,
                                   std::shared_ptr<lib::semaphore::Semaphore> sem)
    : client_(std::move(client)),
      container_(std::move(container)),
      td_(std::move(td)),
      sem_(sem ? std::move(sem) : lib::semaphore::Infinite()) {}

Result<std::shared_ptr<AzureBlobBackend>> Open(const Context& ctx, const AzureDestinationLocation& loc,
                                               std::shared_ptr<lib::throttled::Domain> td,
                                               std::shared_ptr<lib::semaphore::Semaphore> sem, bool,
                                               std::string_view publicRealm, http::Client* httpClient) {
  if (loc.AZBContainer.size() < 3 || loc.AZBContainer.size() > 63)
    return Fail(errors::New("Container must be between 3 and 63 characters in length"));
  RealmChoice rc = ChooseRealm(loc.AZBRealm, publicRealm);
  ClientSettings s;
  s.AccountName = loc.AZBAccountName;
  s.AccountKey = loc.AZBAccountKey;
  s.Realm = rc.Realm;
  s.UseHTTPS = rc.UseHTTPS;
  // Copied, not moved: td is still needed for the backend below.
  s.Throttle = td;
  s.HTTP = httpClient;
  auto c = Client::New(std::move(s));
  if (!c) return Fail(c.error());
  if (Error e = (*c)->CreateContainerIfNotExists(ctx, loc.AZBContainer)) return Fail(e);
  return std::make_shared<AzureBlobBackend>(std::move(*c), loc.AZBContainer, std::move(td), std::move(sem));
}

// Folders exist merely as name prefixes, so there is nothing to check before a blob is saved.
Error AzureBlobBackend::AssertDirExists(const Context&, std::string_view) { return {}; }
Error AzureBlobBackend::Close() { return {}; }
std::shared_ptr<lib::freespace::Information> AzureBlobBackend::FreeSpace() {
  return std::make_shared<lib::freespace::Unlimited>();
}
int64_t AzureBlobBackend::GetDownloadedByteCount() { return downloadBytes_->load(); }
int64_t AzureBlobBackend::GetUploadedByteCount() { return uploadBytes_->load(); }

Error AzureBlobBackend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  if (Error e = ctx.Err()) return e;
  return common::DeleteAllDataFallback(ctx, *this, dir);
}

common::LoadResult AzureBlobBackend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf,
                                          int64_t off) {
  Token t(*sem_);
  if (!t.Take(ctx)) return {0, ctx.Err()};
  if (Error e = ctx.Err()) return {0, e};
  if (off < 0) return {0, errors::New("Unexpected negative offset")};
  if (buf.empty()) return {0, {}};
  // The range names its last byte, not the one after it: off 100 with a buffer of 50 asks for
  // bytes 100 to 149. An empty buffer is turned away above because its last byte would lie before
  // its first.
  auto r = client_->GetRange(ctx, container_, path, off, off + static_cast<int64_t>(buf.size()) - 1);
  if (!r) return {0, errors::Wrap(r.error(), "Load")};
  size_t got = 0;
  Error e;
  while (got < buf.size()) {
    auto n = (*r)->Read(buf.subspan(got));
    if (!n) {
      // The loop runs until the buffer is full, so an end of data here means that the range was
      // cut short. It is reported as an unexpected end so that a caller does not take it for a
      // normal one.
      e = lib::errors::Is(n.error(), lib::io::Eof()) ? lib::io::ErrUnexpectedEof() : n.error();
      break;
    }
    got += *n;
  }
  downloadBytes_->fetch_add(static_cast<int64_t>(got));
  (*r)->Close().Ignore();
  if (e) return {got, errors::Wrap(e, "Load")};
  return {got, {}};
}

Result<std::vector<uint8_t>> AzureBlobBackend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Result<std::vector<std::vector<uint8_t>>> AzureBlobBackend::LoadMulti(
    const Context& ctx, const std::vector<common::LoadMultiParams>& reqs) {
  if (Error e = ctx.Err()) return Fail(e);
  return common::LoadMultiCoalesced(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> AzureBlobBackend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiCoalescedBuffers(ctx, *this, reqs);
}

namespace {

// The reply of a ranged read, counted into the downloaded bytes; closing it ends the
// reply and gives back the connection token.
class BlobStream final : public lib::io::ReadCloser {
 public:
  BlobStream(std::unique_ptr<http::Response> r, Token t, lib::iowrappers::Counter c)
      : r_(std::move(r)), t_(std::move(t)), c_(std::move(c)) {}
  ~BlobStream() override { Close().Ignore(); }
  Result<size_t> Read(std::span<uint8_t> p) override {
    if (!r_) return Fail(lib::io::Eof());
    return lib::iowrappers::MeasuredRead(*r_, c_, p);
  }
  // May run twice, as when the destructor follows an explicit Close; the second time r_ is null.
  // The reply is closed before the token is released, so the token is not free while its
  // connection is still in use.
  Error Close() override {
    if (r_) {
      r_->Close().Ignore();
      r_.reset();
    }
    t_.Release();
    return {};
  }

 private:
  std::unique_ptr<http::Response> r_;
  Token t_;
  lib::iowrappers::Counter c_;
};

// Serves a zero-length read, which a byte range cannot express, without a request or a token.
class EmptyStream final : public lib::io::ReadCloser {
 public:
  Result<size_t> Read(std::span<uint8_t>) override { return Fail(lib::io::Eof()); }
  Error Close() override { return {}; }
};

}  // namespace

Result<std::unique_ptr<lib::io::ReadCloser>> AzureBlobBackend::LoadStream(const Context& ctx, std::string_view path,
                                                                          int64_t off, int64_t length) {
  if (Error e = ctx.Err()) return Fail(e);
  if (off < 0) return Fail(errors::New("Unexpected negative offset"));
  if (length < 0) return Fail(errors::New("Unexpected negative length"));
  if (length == 0) return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<EmptyStream>());
  Token t(*sem_);
  if (!t.Take(ctx)) return Fail(ctx.Err());
  auto r = client_->GetRange(ctx, container_, path, off, off + length - 1);
  if (!r) return Fail(r.error());
  // The token moves into the stream, so the connection counts as busy until the caller closes or
  // drops it.
  return std::unique_ptr<lib::io::ReadCloser>(
      std::make_unique<BlobStream>(std::move(*r), std::move(t), downloadBytes_));
}

Error AzureBlobBackend::Remove(const Context& ctx, std::string_view path) {
  Token t(*sem_);
  if (!t.Take(ctx)) return ctx.Err();
  return client_->Delete(ctx, container_, path);
}

Result<common::FileInfo> AzureBlobBackend::Stat(const Context& ctx, std::string_view path) {
  Token t(*sem_);
  if (!t.Take(ctx)) return Fail(ctx.Err());
  auto n = client_->GetProperties(ctx, container_, path);
  if (!n) return Fail(n.error());
  return common::FileInfo{*n};
}

Result<bool> AzureBlobBackend::Test(const Context& ctx, std::string_view path) {
  Token t(*sem_);
  if (!t.Take(ctx)) return Fail(ctx.Err());
  return client_->Exists(ctx, container_, path);
}

// One token covers the whole save, both uploaders included. SaveSingle and SaveBlocks must not
// take another, or a semaphore with a single token would block forever.
Error AzureBlobBackend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                             std::string_view) {
  Token t(*sem_);
  if (!t.Take(ctx)) return ctx.Err();
  if (Error e = ctx.Err()) return e;
  auto data = buf.GetBuffered();
  if (!data) return data.error();
  lib::io::ReadSeeker& rs = **data;
  auto size = rs.Seek(0, lib::io::Whence::End);
  if (!size) return size.error();
  if (auto s = rs.Seek(0, lib::io::Whence::Start); !s) return s.error();
  // Exactly 8 MiB is not below the limit and goes out as two blocks of 4 MiB.
  if (*size < kSingleUploadLimit) return SaveSingle(ctx, path, rs, *size);
  return SaveBlocks(ctx, path, rs, *size);
}

Error AzureBlobBackend::SaveSingle(const Context& ctx, std::string_view path, lib::io::ReadSeeker& data,
                                   int64_t size) {
  if (Error e = ctx.Err()) return e;
  return RetryOn500(ctx, [&](const Context& actx) -> Error {
    // An earlier attempt may have read part of the data, so each one rewinds first.
    if (auto s = data.Seek(0, lib::io::Whence::Start); !s) return errors::Wrap(s.error(), "Couldn't save file");
    Error e = client_->PutBlob(actx, container_, path, data, size);
    // The position shows how much this attempt read, so failed attempts count too: 2 MiB read
    // before a failure and then a full 5 MiB add up to 7 MiB.
    if (auto pos = data.Seek(0, lib::io::Whence::Current); pos) uploadBytes_->fetch_add(*pos);
    if (e) return errors::Wrap(e, "Couldn't save file");
    return {};
  });
}

namespace {

struct WorkItem {
  std::vector<uint8_t> slice;
  std::string id;
};

// The bounded hand-over from the reader to the uploaders; every wait ends when the
// upload's context is cancelled.
class BlockQueue {
 public:
  // ctx is kept by reference and must outlive the queue. The callback locks the mutex because a
  // cancellation could otherwise fall between a waiter's check of Done and its wait, and the
  // waiter would sleep on.
  BlockQueue(const Context& ctx, size_t cap) : ctx_(ctx), cap_(cap) {
    h_ = ctx.OnCancel([this] {
      lib::sync::MutexLock g(mu_);
      cv_.notify_all();
    });
  }
  // Waits until the queue has room; false when cancelled first. With one producer
  // the room stays until its Push.
  bool WaitForRoom() {
    lib::sync::MutexLock g(mu_);
    while (!(ctx_.Done() || q_.size() < cap_)) g.Wait(cv_);
    return !ctx_.Done();
  }
  // False when cancelled first.
  bool Push(WorkItem w) {
    lib::sync::MutexLock g(mu_);
    while (!(ctx_.Done() || q_.size() < cap_)) g.Wait(cv_);
    if (ctx_.Done()) return false;
    q_.push_back(std::move(w));
    cv_.notify_all();
    return true;
  }
  // Ends the input without discarding it: Pop hands out the blocks still queued before it reports
  // kClosed. All waiters are woken because each uploader has to see the end.
  void Close() {
    lib::sync::MutexLock g(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  enum class Got { kItem, kClosed, kCancelled };
  Got Pop(WorkItem& out) {
    lib::sync::MutexLock g(mu_);
    while (!(ctx_.Done() || !q_.empty() || closed_)) g.Wait(cv_);
    // Cancellation is checked before queued items, so the blocks left over from a failed upload
    // are dropped, not sent.
    if (ctx_.Done()) return Got::kCancelled;
    if (q_.empty()) return Got::kClosed;
    out = std::move(q_.front());
    q_.pop_front();
    cv_.notify_all();
    return Got::kItem;
  }

 private:
  const Context& ctx_;
  size_t cap_;
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  std::deque<WorkItem> q_ GUARDED_BY(mu_);
  bool closed_ GUARDED_BY(mu_) = false;
  // Declared last and so destroyed first, while the mutex and condition variable that its callback
  // uses still exist.
  lib::context::CallbackHandle h_;
};

// The first error recorded by any task.
class ErrorSlot {
 public:
  void Set(Error e) {
    lib::sync::MutexLock g(mu_);
    if (!e_) e_ = std::move(e);
  }
  Error Get() {
    lib::sync::MutexLock g(mu_);
    return e_;
  }

 private:
  lib::sync::Mutex mu_;
  Error e_ GUARDED_BY(mu_);
};

}  // namespace

// Until it is joined, the reader alone touches data and ids. It appends the IDs in file order, so
// the commit orders the blocks correctly whichever upload finishes first. 9 MiB gives blocks at 0,
// 4 MiB and 8 MiB, the last one 1 MiB long.
Error AzureBlobBackend::SaveBlocks(const Context& ctx, std::string_view path, lib::io::ReadSeeker& data,
                                   int64_t size) {
  if (Error e = ctx.Err()) return e;
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  // Only blocks are staged: until the list is committed the blob keeps what it held,
  // and staged blocks of a failed save expire on their own.
  std::vector<std::string> ids;
  ids.reserve(static_cast<size_t>(size / kBlockSize + 1));
  ErrorSlot readerErr, uploadErr;
  // Tied to dctx, not ctx, so that cancel() from a failing uploader also wakes the reader and the
  // other uploader.
  BlockQueue queue(dctx, kBlockQueue);

  std::thread reader([&, dctx = dctx] {
    for (int64_t start = 0; start < size; start += kBlockSize) {
      const int64_t end = std::min(size, start + kBlockSize);
      // A block is read only when the queue can take it: at most the queued and the
      // uploading blocks are in memory, none waiting in the reader's hands.
      if (!queue.WaitForRoom()) break;
      WorkItem w;
      // Two slices queued or being filled and two uploading make at most 16 MiB at a time.
      w.slice = lib::bufferpool::Take(static_cast<size_t>(end - start));
      if (auto s = data.Seek(start, lib::io::Whence::Start); !s) {
        readerErr.Set(s.error());
        break;
      }
      if (auto n = lib::io::ReadFull(data, w.slice); !n) {
        readerErr.Set(n.error());
        break;
      }
      w.id = BlockID(start, end);
      std::string id = w.id;
      if (!queue.Push(std::move(w))) break;
      ids.push_back(std::move(id));
    }
    // Also reached after a read error; without it the uploaders would wait for blocks that do not
    // come.
    queue.Close();
  });
  std::vector<std::thread> uploaders;
  for (int i = 0; i < kBlockUploaders; i++) {
    uploaders.emplace_back([&, dctx = dctx, cancel = cancel] {
      while (true) {
        WorkItem w;
        auto got = queue.Pop(w);
        if (got == BlockQueue::Got::kCancelled) {
          // When the caller cancels, the reader stops without recording an error, so this entry is
          // what keeps an incomplete list from being committed.
          uploadErr.Set(dctx.Err());
          return;
        }
        if (got == BlockQueue::Got::kClosed) return;
        Error e = RetryOn500(dctx, [&](const Context& actx) -> Error {
          // A new reader for each attempt, so a retry sends the block from its first byte under
          // the same ID.
          lib::io::BytesReader br(std::span<const uint8_t>(w.slice));
          return client_->PutBlock(actx, container_, path, w.id, br, static_cast<int64_t>(w.slice.size()));
        });
        if (e) {
          // Recorded before cancel(), so that the cancellation error of the other uploader comes
          // second and ErrorSlot drops it.
          uploadErr.Set(e);
          cancel();
          return;
        }
        uploadBytes_->fetch_add(static_cast<int64_t>(w.slice.size()));
        lib::bufferpool::Give(std::move(w.slice));
      }
    });
  }
  // The threads use locals of this function, and ids is read below without a lock, so all of them
  // must have ended before the code goes on.
  reader.join();
  for (auto& u : uploaders) u.join();

  Error result;
  if (Error e = uploadErr.Get()) {
    result = errors::Wrap(e, "Couldn't upload block");
  } else if (Error re = readerErr.Get()) {
    result = errors::Wrap(re, "Couldn't process block for upload");
  } else {
    // Still runs under dctx, so the cancel() below has to come after it.
    Error ce = RetryOn500(dctx, [&](const Context& actx) { return client_->PutBlockList(actx, container_, path, ids); });
    if (ce) result = errors::Wrap(ce, "Couldn't commit object");
  }
  cancel();
  return result;
}

// Hands fn each name without the prefix: for dir "data", the blob "data/a/b" arrives as "a/b". An
// error from fn ends the walk and is passed on unwrapped.
Error AzureBlobBackend::Walk(const Context& ctx, std::string_view dir, bool recursive,
                             const std::function<Error(const BlobItem&, std::string_view rel)>& fn) {
  if (Error e = ctx.Err()) return e;
  // The folder's own files only: "data" must not take in a sibling "data2".
  std::string prefix(dir);
  if (!prefix.empty() && !prefix.ends_with('/')) prefix += '/';
  std::string marker;
  common::PageMarkers markers("Enumerate");
  while (true) {
    // With "/" as delimiter the service folds deeper names into prefix entries, which
    // ParseBlobList does not collect, so a non-recursive walk sees just the files directly in the
    // folder.
    auto page = client_->ListBlobs(ctx, container_, prefix, recursive ? "" : "/", marker, kListPageSize);
    if (!page) return errors::Wrapf(page.error(), "Enumerate(%q)", std::string(dir));
    for (const auto& b : page->Blobs) {
      // Skips a blob named like the folder itself, such as "data/", whose relative name would be
      // empty.
      if (b.Name.size() <= prefix.size()) continue;
      if (Error e = fn(b, std::string_view(b.Name).substr(prefix.size()))) return e;
    }
    if (page->NextMarker.empty()) return {};
    // Has to come before the next line, which moves the marker out of the page.
    if (Error e = markers.Next(page->NextMarker)) return e;
    marker = std::move(page->NextMarker);
  }
}

Error AzureBlobBackend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return Walk(ctx, dir, recursive, [&](const BlobItem&, std::string_view rel) { return fn(std::string(rel)); });
}

Error AzureBlobBackend::StatList(const Context& ctx, std::string_view dir, bool recursive,
                                 const common::StatListFunc& fn) {
  return Walk(ctx, dir, recursive, [&](const BlobItem& b, std::string_view rel) {
    return fn(common::StatListInfo{std::string(rel), b.ContentLength, b.ModTime});
  });
}

Result<int64_t> AzureBlobBackend::StorageSize(const Context& ctx, std::string_view dir) {
  if (Error e = ctx.Err()) return Fail(e);
  return common::RecursiveStorageSize(ctx, *this, dir);
}

}  // namespace libquarn::storage::azureblob
