#include "libquarn/storage/local/local.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "lib/freespace/freespace.h"
#include "lib/fs/durable.h"
#include "lib/fs/faults.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/iowrappers/iowrappers.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "lib/winsmb/winsmb.h"
#include "quarn_testhooks.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::local {

namespace errors = lib::errors;

// One connection token, given back on every way out (or handed to a stream).
class Local::Token {
 public:
  explicit Token(lib::semaphore::Semaphore* s) : s_(s) {
    if (s_) s_->GetToken();
  }
  ~Token() {
    if (s_) s_->ReleaseToken();
  }
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;
  // The caller now gives the token back itself.
  void Release() { s_ = nullptr; }

 private:
  lib::semaphore::Semaphore* s_;
};

namespace {

std::string Dir(std::string_view rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(rel.substr(0, slash));
}

// A file-system path without trailing slashes ("/" stays itself).
std::string TrimSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The folder holding a file-system path: "/" for a name at the top.
std::string ParentFolder(const std::string& fsPath) {
  std::string p = TrimSlashes(fsPath);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// A listed file's age in seconds by this computer's clock, for the fault layer.
int64_t FileAge(int64_t mtime) {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
         mtime;
}

}  // namespace

Local::Local(std::string baseDir, std::shared_ptr<lib::throttled::Domain> td,
             std::shared_ptr<lib::semaphore::Semaphore> sem)
    : writtenBytes_(lib::iowrappers::NewCounter()),
      readBytes_(lib::iowrappers::NewCounter()),
      baseDir_(std::move(baseDir)),
      td_(std::move(td)),
      sem_(std::move(sem)) {}

std::string Local::FsPath(std::string_view rel) const {
  std::string cleaned = lib::fs::Clean("/" + std::string(rel));
  if (cleaned == "/") return baseDir_;
  if (!baseDir_.empty() && baseDir_.back() == '/') return baseDir_ + cleaned.substr(1);
  return baseDir_ + cleaned;
}

Error Local::SyncFolderOnDisk(const std::string& fsDir) { return lib::fs::SyncFolderOnDisk(fsDir); }

std::optional<FaultAction> Local::Fault(FsOp op, const std::string& fsPath, std::optional<int64_t> ageSeconds) {
  FaultLayer* f = lib::fs::ActiveFaultLayer();
  if (!f) return std::nullopt;
  return f->Before(op, fsPath, ageSeconds);
}

Error Local::Injected(FsOp op, const std::string& fsPath) const {
  FaultLayer* f = lib::fs::ActiveFaultLayer();
  return f ? f->InjectedError(op, fsPath) : errors::New("injected fault");
}

void Local::SetFaults(std::shared_ptr<FaultLayer> f) {
  if (f) f->AddRoot(baseDir_);
  lib::fs::SetFaultLayer(std::move(f));
}

Error Local::SyncFolder(const std::string& fsDir) { return lib::fs::SyncFolderWith(fsDir, syncFolder_); }

Error Local::CheckDir(const std::string& fsPath) {
  auto st = lib::fs::Stat(fsPath);
  if (!st) {
    // The folders about to be made, deepest first.
    std::vector<std::string> made;
    for (std::string p = TrimSlashes(fsPath); p != "/" && !lib::fs::Lstat(p); p = ParentFolder(p)) made.push_back(p);
    if (Error e = lib::fs::MkdirAll(fsPath, 0700))
      return errors::Errorf("Error accessing storage path '%s': %s. Additionally, creating the directory failed because: %s",
                            fsPath, st.error().Text(), e.Text());
    for (auto it = made.rbegin(); it != made.rend(); ++it) lib::fs::FolderMade(*it);
    // Each new folder's name is in its parent's data. When that cannot be made durable
    // the folders go again, so that the next try makes them and syncs once more:
    // finding them in place it would take them as durable.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      if (Error e = SyncFolder(ParentFolder(*it))) {
        for (const std::string& m : made) ::rmdir(m.c_str());
        return errors::Wrap(e, "Sync");
      }
    }
    return {};
  }
  if (!((*st)->Mode() & lib::fs::ModeDir)) return errors::Errorf("Storage path '%s' is a file, not a directory", fsPath);
  return {};
}

Error Local::AssertDirExists(const Context&, std::string_view dir) {
  std::string rel = lib::fs::Clean("/" + std::string(dir));
  lib::sync::MutexLock l(knownDirectoriesMut_);
  if (knownDirectories_.count(rel)) return {};
  if (Error e = CheckDir(FsPath(rel))) return e;
  knownDirectories_.insert(rel);
  return {};
}

Error Local::Close() { return {}; }

Error Local::DeleteDirRecursive(const Context&, std::string_view dir) { return lib::fs::RemoveAll(FsPath(dir)); }

std::shared_ptr<lib::freespace::Information> Local::FreeSpace() {
  return std::make_shared<lib::freespace::Measurement>(lib::freespace::Measure(baseDir_));
}

int64_t Local::GetDownloadedByteCount() { return readBytes_->load(); }
int64_t Local::GetUploadedByteCount() { return writtenBytes_->load(); }

Result<std::unique_ptr<lib::io::ReadCloser>> Local::LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                               int64_t length) {
  if (off < 0) return Fail(errors::New("Unexpected negative offset"));
  auto token = std::make_shared<Token>(sem_.get());
  if (Fault(FsOp::Read, FsPath(path))) return Fail(Injected(FsOp::Read, FsPath(path)));
  auto f = lib::fs::Open(FsPath(path));
  if (!f) return Fail(f.error());
  if (off > 0) {
    auto s = (*f)->Seek(off, lib::io::Whence::Start);
    if (!s) {
      (*f)->Close().Ignore();
      return Fail(s.error());
    }
  }
  // Closing the stream closes the file and gives the token back.
  std::unique_ptr<lib::io::ReadCloser> rc = std::make_unique<lib::iowrappers::WrapReader>(
      std::unique_ptr<lib::io::ReadCloser>(std::move(*f)), [token]() mutable { token.reset(); });
  rc = std::make_unique<lib::iowrappers::LimitReadCloser>(std::move(rc), length < 0 ? 0 : length);
  rc = std::make_unique<lib::iowrappers::MeasuringReadCloser>(std::move(rc), readBytes_);
  if (td_) rc = td_->ReadCloser(std::move(rc), ctx);
  return rc;
}

common::LoadResult Local::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  return LoadSplit(ctx, path, {}, buf, off);
}

namespace {

// Reads [off, off + a + b) of fd into a and then b, with one system call for both where
// the system gives all: a blob's head and rest, read apart, need no seek and no second
// read. The count read, and Eof() (nothing there) or ErrUnexpectedEof() (the file ends
// inside the range).
common::LoadResult ReadParts(int fd, const std::string& name, std::span<uint8_t> a, std::span<uint8_t> b,
                             int64_t off) {
  const size_t want = a.size() + b.size();
  size_t got = 0;
  while (got < want) {
    struct iovec iov[2];
    int n = 0;
    if (got < a.size()) iov[n++] = {a.data() + got, a.size() - got};
    const size_t inB = got > a.size() ? got - a.size() : 0;
    if (inB < b.size()) iov[n++] = {b.data() + inB, b.size() - inB};
    const ssize_t r = ::preadv(fd, iov, n, off + static_cast<int64_t>(got));
    if (r > 0) {
      got += static_cast<size_t>(r);
      continue;
    }
    if (r == 0) return {got, got == 0 ? lib::io::Eof() : lib::io::ErrUnexpectedEof()};
    if (errno == EINTR) continue;
    return {got, lib::fs::MakePathErrno("read", name, errno)};
  }
  return {got, nullptr};
}

}  // namespace

// One open of the file for both parts, read where they lie.
common::LoadResult Local::LoadSplit(const Context& ctx, std::string_view path, std::span<uint8_t> head,
                                    std::span<uint8_t> rest, int64_t off) {
  if (td_ && td_->Limited()) return LoadSplitStreamed(ctx, path, head, rest, off);
  if (off < 0) return {0, errors::Wrap(errors::New("Unexpected negative offset"), "Open")};
  Token token(sem_.get());
  if (Fault(FsOp::Read, FsPath(path))) return {0, errors::Wrap(Injected(FsOp::Read, FsPath(path)), "Open")};
  auto f = lib::fs::Open(FsPath(path));
  if (!f) return {0, errors::Wrap(f.error(), "Open")};
  common::LoadResult r = ReadParts((*f)->Fd(), (*f)->Name(), head, rest, off);
  readBytes_->fetch_add(static_cast<int64_t>(r.n));
  Error ce = (*f)->Close();
  if (ce && !r.err) r.err = errors::Wrap(ce, "Close");
  return r;
}

// Under a speed limit the bytes pass the limiter's reader.
common::LoadResult Local::LoadSplitStreamed(const Context& ctx, std::string_view path, std::span<uint8_t> head,
                                            std::span<uint8_t> rest, int64_t off) {
  auto s = LoadStream(ctx, path, off, static_cast<int64_t>(head.size() + rest.size()));
  if (!s) return {0, errors::Wrap(s.error(), "Open")};
  size_t n = 0;
  Error err;
  for (std::span<uint8_t> buf : {head, rest}) {
    for (size_t got = 0; !err && got < buf.size();) {
      auto r = (*s)->Read(buf.subspan(got));
      if (!r) {
        err = r.error();
        break;
      }
      got += *r;
      n += *r;
    }
  }
  if (err && errors::Is(err, lib::io::Eof())) err = n == 0 ? lib::io::Eof() : lib::io::ErrUnexpectedEof();
  Error ce = (*s)->Close();
  if (ce && !err) err = errors::Wrap(ce, "Close");
  return {n, err};
}

Result<std::vector<uint8_t>> Local::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Result<std::vector<std::vector<uint8_t>>> Local::LoadMulti(const Context& ctx,
                                                           const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiFallback(ctx, *this, reqs);
}

// The ranges of one pack (a batch of its blobs) are read with one open of it, each
// straight into its pooled buffer.
Result<std::vector<lib::bufferpool::Buffer>> Local::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  if (td_ && td_->Limited()) return common::LoadMultiFallbackBuffers(ctx, *this, reqs);
  std::vector<lib::bufferpool::Buffer> out;
  out.reserve(reqs.size());
  Token token(sem_.get());
  lib::fs::FilePtr f;
  const std::string* open = nullptr;  // the path f holds
  auto closeOpen = [&]() -> Error {
    if (!f) return nullptr;
    Error e = f->Close();
    f.reset();
    return e ? errors::Wrap(e, "Close") : nullptr;
  };
  for (const auto& q : reqs) {
    if (Error e = ctx.Err()) return Fail(e);
    if (!open || *open != q.FilePath) {
      if (Error e = closeOpen()) return Fail(e);
      open = nullptr;
      if (Fault(FsOp::Read, FsPath(q.FilePath))) {
        return Fail(errors::Wrap(Injected(FsOp::Read, FsPath(q.FilePath)), "Open"));
      }
      auto opened = lib::fs::Open(FsPath(q.FilePath));
      if (!opened) return Fail(errors::Wrap(opened.error(), "Open"));
      f = std::move(*opened);
      open = &q.FilePath;
    }
    // Read over whatever the pooled buffer held: a caller may give it back once used.
    lib::bufferpool::Buffer buf = lib::bufferpool::TakeBuffer(static_cast<size_t>(q.Len < 0 ? 0 : q.Len));
    auto n = f->ReadAt(buf, static_cast<int64_t>(q.Offset));
    if (!n && !errors::Is(n.error(), lib::io::Eof())) {
      closeOpen().Ignore();
      return Fail(n.error());
    }
    const size_t got = n ? *n : 0;
    readBytes_->fetch_add(static_cast<int64_t>(got));
    if (static_cast<int64_t>(got) != q.Len) {
      closeOpen().Ignore();
      return Fail(errors::Errorf("Incomplete read (%d/%d) for %s", got, q.Len, q.FilePath));
    }
    out.push_back(std::move(buf));
  }
  if (Error e = closeOpen()) return Fail(e);
  return out;
}

Error Local::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                  std::string_view tmpdir) {
  Token token(sem_.get());
  if (Error e = AssertDirExists(ctx, tmpdir)) return e;
  std::string dst = FsPath(path);
  // A buffer that is a whole file of this disk is taken as it is: writing the bytes a
  // second time would double the disk traffic of every pack. Across file systems, or
  // under a speed limit that a link would bypass, they are copied.
  // The whole write is one call of the fault layer, made by the first way tried; a
  // linked file whose sync failed is not copied instead.
  lib::fs::CopyToTempfileResult copied;
  bool settled = false;
  const lib::quantumbuffer::OnDiskFile* disk = td_ && td_->Limited() ? nullptr : buf.OnDisk();
  if (disk) copied = lib::fs::LinkToTempfileFor(FsPath(tmpdir), disk->path, disk->fd, dst, &settled);
  if (!disk || (copied.path.empty() && !settled)) {
    std::unique_ptr<lib::io::Reader> src = std::make_unique<lib::io::SharedReader>(buf.GetUnbuffered());
    if (td_) src = td_->Reader(std::move(src), ctx);
    copied = lib::fs::CopyToTempfileFor(FsPath(tmpdir), *src, disk ? std::string_view() : std::string_view(dst), &settled);
  }
  writtenBytes_->fetch_add(copied.written);
  if (copied.err) return copied.err;
  if (settled) return {};  // a store that answers success for an upload it dropped
  const std::string& tmp = copied.path;
  auto len = buf.Len();
  if (len.known && copied.written != len.n) {
    lib::fs::Remove(tmp).Ignore();
    return errors::Errorf("Only wrote %d/%d bytes", copied.written, len.n);
  }
  std::string rel = lib::fs::Clean("/" + std::string(path)).substr(1);
  auto exists = [&] {
    lib::fs::Remove(tmp).Ignore();
    return errors::Errorf("Rename(): file '%s' already exists", rel);
  };
  if (lib::fs::Lstat(dst)) return exists();
  if (Error e = AssertDirExists(ctx, Dir(rel))) {
    lib::fs::Remove(tmp).Ignore();
    return e;
  }
  if (beforeRename_) beforeRename_(dst);
  auto placed = lib::fs::PlaceFile(tmp, dst, lib::fs::Place::NoReplace);
  if (!placed) {
    if (lib::fs::IsExist(placed.error())) return errors::Errorf("Rename(): file '%s' already exists", rel);
    return errors::Wrap(placed.error(), "Rename");
  }
  if (!*placed) return {};  // a store that answers success for an upload it dropped
  // The new name is in the folder's own data, not in the file's: until the folder is
  // synced a power loss can take the name of a file reported stored. A save that
  // cannot make it durable fails and leaves nothing under the name, so a retry can
  // store it again.
  if (Error e = SyncFolder(ParentFolder(dst))) {
    lib::fs::Remove(dst).Ignore();
    return errors::Wrap(e, "Sync");
  }
  auto st = lib::fs::Stat(dst);
  if (!st) return errors::Wrap(st.error(), "Stat");
  return {};
}

Result<common::FileInfo> Local::Stat(const Context&, std::string_view path) {
  Token token(sem_.get());
  auto st = lib::fs::Stat(FsPath(path));
  if (!st) return Fail(errors::Wrap(st.error(), "Stat"));
  return common::FileInfo{(*st)->Size()};
}

Result<bool> Local::Test(const Context&, std::string_view path) {
  Token token(sem_.get());
  auto st = lib::fs::Stat(FsPath(path));
  if (st) return true;
  // Only a reported absence is "absent"; any other failure must not pass for it.
  if (lib::fs::IsNotExist(st.error())) return false;
  return Fail(errors::Wrap(st.error(), "Stat"));
}

Error Local::Remove(const Context&, std::string_view path) {
  Token token(sem_.get());
  const std::string p = FsPath(path);
  if (auto f = Fault(FsOp::Remove, p)) {
    if (*f == FaultAction::Error) return Injected(FsOp::Remove, p);
    return {};
  }
  if (FaultLayer* f = lib::fs::ActiveFaultLayer()) f->Removing(p);
  if (Error e = lib::fs::Remove(p)) return e;
  // A removal that a power loss undoes brings back a file whose neighbours went: a
  // deleted snapshot whose packs a later save in their folder made gone for good, or
  // an index file that names them. Only the folder's sync makes the removal durable,
  // and a removal it cannot make so is no removal done.
  if (Error e = SyncFolder(ParentFolder(p))) return errors::Wrap(e, "Sync");
  return {};
}

Error Local::Walk(const std::string& fsDir, const std::string& relPrefix, bool recursive, bool top,
                  const common::StatListFunc& fn) {
  auto d = lib::fs::Open(fsDir);
  if (!d) {
    if (top && lib::fs::IsNotExist(d.error())) return {};
    return errors::Wrap(d.error(), "Open");
  }
  auto entries = (*d)->Readdir(0);
  Error ce = (*d)->Close();
  if (!entries) return entries.error();
  if (ce) return errors::Wrap(ce, "Close");
  for (const auto& info : *entries) {
    lib::fs::FileMode mode = info->Mode();
    std::string name = relPrefix.empty() ? info->Name() : relPrefix + "/" + info->Name();
    if ((mode & lib::fs::ModeType) == 0) {
      const int64_t mtime = std::chrono::duration_cast<std::chrono::seconds>(info->ModTime().time_since_epoch()).count();
      if (auto f = Fault(FsOp::List, fsDir + "/" + info->Name(), FileAge(mtime))) {
        if (*f == FaultAction::Error) return Injected(FsOp::List, fsDir + "/" + info->Name());
        continue;
      }
      if (Error e = fn({name, info->Size(), mtime})) return e;
    } else if ((mode & lib::fs::ModeType) == lib::fs::ModeDir && recursive) {
      if (Error e = Walk(fsDir + "/" + info->Name(), name, true, false, fn)) return e;
    }
  }
  return {};
}

Error Local::StatList(const Context&, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  Token token(sem_.get());
  return Walk(FsPath(dir), "", recursive, true, fn);
}

Error Local::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return StatList(ctx, dir, recursive, [&](const common::StatListInfo& i) { return fn(i.Name); });
}

Result<int64_t> Local::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

Result<std::shared_ptr<Local>> Open(const Context& ctx, std::string_view path, std::string_view smbUsername,
                                    std::string_view smbPassword, uint64_t smbPasswordFormat,
                                    std::shared_ptr<lib::throttled::Domain> td,
                                    std::shared_ptr<lib::semaphore::Semaphore> sem, bool) {
  if (smbPasswordFormat != 0) return Fail(errors::New("Decryption missing"));
  if (path.empty()) return Fail(errors::New("No storage path specified"));
  // A relative folder would lie below whatever folder the process runs in (for torvik
  // its installation folder): the vault would be written inside or above it.
  const std::optional<std::string> native = lib::fs::AbsolutePathHere(path);
  if (!native) return Fail(errors::New("The Storage Vault's folder must be an absolute path."));
  auto loc = std::make_shared<Local>(*native, std::move(td), std::move(sem));
  // The fault layer of a test build matches the plan's vault paths below this folder.
  auto layer = lib::fs::FaultLayerFromEnvironment();
  if (!layer) return Fail(layer.error());
  if (*layer) (*layer)->AddRoot(*native);
  Error login;
  if (!smbUsername.empty()) login = lib::winsmb::NetUseTemporary(ctx, path, smbUsername, smbPassword);
  Error check = loc->CheckDir(*native);
  if (!check) return loc;
  if (!login) return Fail(check);
  return Fail(errors::Errorf("%s. Additionally, logging in to the Windows network share failed because: %s",
                             check.Text(), login.Text()));
}

}  // namespace libquarn::storage::local
