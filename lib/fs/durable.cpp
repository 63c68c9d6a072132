#include "lib/fs/durable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "lib/fs/faults.h"
#include "lib/fs/fs.h"

namespace lib::fs {

namespace {

// The fault the layer chooses for a call, if there is a layer.
std::optional<FaultAction> Chosen(FsOp op, std::string_view path) {
  FaultLayer* f = ActiveFaultLayer();
  if (!f) return std::nullopt;
  return f->Before(op, path);
}

Error Injected(FsOp op, std::string_view path) {
  FaultLayer* f = ActiveFaultLayer();
  return f ? f->InjectedError(op, path) : errors::New("injected fault");
}

// Creates the first free name that name() gives in dir, exclusively and never through a
// link; the descriptor, its name in *made.
Result<int> CreateTemp(const std::function<std::string()>& name, unsigned mode, std::string* made) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string n = name();
    int fd = ::open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd >= 0) {
      *made = std::move(n);
      if (FaultLayer* f = ActiveFaultLayer()) f->Added(*made);
      return fd;
    }
    if (errno != EEXIST) return Fail(MakePathErrno("open", n, errno));
  }
  return Fail(MakePathErrno("open", name(), EEXIST));
}

uint64_t RandomNumber() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng() % 4294967296ULL;
}

// Writes all of data to fd, for the fault layer data not yet durable.
Error WriteAll(int fd, const std::string& path, std::string_view data) {
  if (FaultLayer* f = ActiveFaultLayer(); f && !data.empty()) f->Written(fd, path);
  for (size_t off = 0; off < data.size();) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return MakePathErrno("write", path, errno);
    if (n == 0) return MakePathErrno("write", path, EIO);
    off += static_cast<size_t>(n);
  }
  return nullptr;
}

// Moves from to to, failing with EEXIST when to exists: a stored file is never
// replaced, not even by a save that races with another one.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails when the name exists.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string FolderOf(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

Error SyncData(int fd, const std::string& path, std::string_view forPath) {
  const std::string_view named = forPath.empty() ? std::string_view(path) : forPath;
  if (auto f = Chosen(FsOp::DataSync, named)) {
    if (*f == FaultAction::Error) return Injected(FsOp::DataSync, named);
    return nullptr;  // reported done, and so not durable
  }
  if (::fsync(fd) != 0) return MakePathErrno("sync", path, errno);
  if (FaultLayer* f = ActiveFaultLayer()) f->DataSynced(fd);
  return nullptr;
}

Result<bool> PlaceFile(const std::string& tmp, const std::string& dst, Place place) {
  FaultLayer* layer = ActiveFaultLayer();
  if (auto f = Chosen(FsOp::Rename, dst)) {
    ::unlink(tmp.c_str());
    if (*f == FaultAction::Error) return Fail(Injected(FsOp::Rename, dst));
    return false;
  }
  struct stat st {};
  if (layer && place == Place::Replace && ::lstat(dst.c_str(), &st) == 0) layer->Removing(dst);
  int rc = 0;
  if (place == Place::NoReplace) {
    rc = RenameNoReplace(tmp, dst);
  } else if (::rename(tmp.c_str(), dst.c_str()) != 0) {
    rc = errno;
  }
  if (rc != 0) {
    ::unlink(tmp.c_str());
    return Fail(MakePathErrno("rename", tmp + " " + dst, rc));
  }
  if (layer) {
    // The temporary name left its folder, the new one entered: both undone by a power
    // loss that comes before the folders' syncs.
    layer->Moved(tmp, dst);
  }
  return true;
}

Error SyncFolderOnDisk(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return MakePathErrno("open", dir, errno);
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  // Some file systems (network shares among them) cannot sync a folder at all; their
  // saves went through before and must keep doing so.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return MakePathErrno("fsync", dir, err);
  return nullptr;
}

Error SyncFolderWith(std::string_view dir, const std::function<Error(const std::string&)>& how) {
  const std::string d(dir);
  if (auto f = Chosen(FsOp::Sync, d)) {
    if (*f == FaultAction::Error) return Injected(FsOp::Sync, d);
    return nullptr;  // reported done, and so not durable
  }
  Error e = how ? how(d) : SyncFolderOnDisk(d);
  if (!e)
    if (FaultLayer* f = ActiveFaultLayer()) f->Synced(d);
  return e;
}

Error SyncFolder(std::string_view dir) { return SyncFolderWith(dir, nullptr); }

Error RemoveDurably(std::string_view path) {
  const std::string p(path);
  if (auto f = Chosen(FsOp::Remove, p)) {
    if (*f == FaultAction::Error) return Injected(FsOp::Remove, p);
    return nullptr;
  }
  if (FaultLayer* f = ActiveFaultLayer()) f->Removing(p);
  if (Error e = Remove(p)) return e;
  return SyncFolder(FolderOf(p));
}

void FolderMade(const std::string& path) {
  if (FaultLayer* f = ActiveFaultLayer()) f->Added(path);
}

Error WriteFileDurably(std::string_view path, std::string_view data, const DurableWrite& how) {
  const std::string dst(path);
  if (auto f = Chosen(FsOp::Write, dst)) {
    // A descriptor asked for cannot be handed for a write not done.
    if (*f == FaultAction::Error || how.keepOpen) return Injected(FsOp::Write, dst);
    return nullptr;  // reported done, and not done
  }
  const std::string dir = FolderOf(dst);
  const size_t slash = dst.rfind('/');
  const std::string base = slash == std::string::npos ? dst : dst.substr(slash + 1);
  std::string tmp;
  // Hidden, and named for its file: no reader of the folder takes it for one of its own.
  auto fd = CreateTemp([&] { return Join(dir, "." + base + ".tmp-" + std::to_string(RandomNumber())); }, how.mode, &tmp);
  if (!fd) return fd.error();
  bool open = true;
  auto fail = [&](Error e) {
    if (open) ::close(*fd);
    ::unlink(tmp.c_str());
    return e;
  };
  // The mode as given, whatever the umask.
  if (::fchmod(*fd, how.mode & 07777) != 0) return fail(MakePathErrno("chmod", tmp, errno));
  if (how.prepare)
    if (Error e = how.prepare(*fd)) return fail(e);
  if (Error e = WriteAll(*fd, tmp, data)) return fail(e);
  if (Error e = SyncData(*fd, tmp, dst)) return fail(e);
  if (!how.keepOpen) {
    open = false;
    if (::close(*fd) != 0) return fail(MakePathErrno("close", tmp, errno));
  }
  auto placed = PlaceFile(tmp, dst, how.place);
  if (!placed) {
    if (open) ::close(*fd);
    return placed.error();
  }
  if (Error e = SyncFolder(dir)) {
    if (open) ::close(*fd);
    return e;
  }
  if (how.keepOpen) *how.keepOpen = *fd;
  return nullptr;
}

Error WriteFileDurably(std::string_view path, std::string_view data, unsigned mode) {
  DurableWrite how;
  how.mode = mode;
  return WriteFileDurably(path, data, how);
}

// ---- The streamed form's first steps ----

namespace {

// Whether the fault layer chose the whole write for forPath (its error then in res).
bool WriteChosen(std::string_view forPath, bool* settled, CopyToTempfileResult& res) {
  if (settled) *settled = false;
  if (forPath.empty()) return false;
  auto f = Chosen(FsOp::Write, forPath);
  if (!f) return false;
  if (settled) *settled = true;
  if (*f == FaultAction::Error) res.err = Injected(FsOp::Write, forPath);
  return true;
}

std::function<std::string()> TempNames(const std::string& dir) {
  return [dir] { return Join(dir, "temp-" + std::to_string(RandomNumber())); };
}

}  // namespace

CopyToTempfileResult CopyToTempfile(std::string_view dir, io::Reader& r) { return CopyToTempfileFor(dir, r, {}, nullptr); }

CopyToTempfileResult LinkToTempfile(std::string_view dir, const std::string& src, int fd) {
  return LinkToTempfileFor(dir, src, fd, {}, nullptr);
}

CopyToTempfileResult CopyToTempfileFor(std::string_view dir, io::Reader& r, std::string_view forPath, bool* settled) {
  CopyToTempfileResult res;
  if (WriteChosen(forPath, settled, res)) return res;
  std::string d = dir.empty() ? TempDir() : std::string(dir);
  std::string name;
  auto fd = CreateTemp(TempNames(d), 0600, &name);
  if (!fd) {
    res.err = errors::Wrap(fd.error(), "TempFile");
    return res;
  }
  // A copy cut short (a full disk, a cancelled or failed read) leaves nothing behind:
  // the caller never learns the name, so no one else could remove it.
  bool open = true;
  auto fail = [&](Error cause, const char* step) {
    res.err = errors::Wrap(std::move(cause), step);
    if (open) ::close(*fd);
    ::unlink(name.c_str());
    return res;
  };
  std::vector<uint8_t> buf(128 * 1024);
  for (;;) {
    auto n = r.Read(buf);
    if (!n) {
      if (n.error() == io::Eof()) break;
      return fail(n.error(), "Write");
    }
    if (Error e = WriteAll(*fd, name, std::string_view(reinterpret_cast<const char*>(buf.data()), *n)))
      return fail(e, "Write");
    res.written += static_cast<int64_t>(*n);
  }
  if (Error err = SyncData(*fd, name, forPath)) return fail(err, "Sync");
  open = false;
  if (::close(*fd) != 0) return fail(MakePathErrno("close", name, errno), "Close");
  res.path = std::move(name);
  return res;
}

CopyToTempfileResult LinkToTempfileFor(std::string_view dir, const std::string& src, int fd,
                                       std::string_view forPath, bool* settled) {
  CopyToTempfileResult res;
  if (WriteChosen(forPath, settled, res)) return res;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    res.err = errors::Wrap(MakePathErrno("stat", src, errno), "Stat");
    return res;
  }
  std::string d = dir.empty() ? TempDir() : std::string(dir);
  auto names = TempNames(d);
  std::string name;
  for (int attempt = 0;; ++attempt) {
    std::string n = names();
    if (::link(src.c_str(), n.c_str()) == 0) {
      name = std::move(n);
      break;
    }
    if (errno != EEXIST || attempt >= 10000) {
      res.err = errors::Wrap(MakePathErrno("link", n, errno), "TempFile");
      return res;
    }
  }
  if (FaultLayer* f = ActiveFaultLayer()) {
    f->Added(name);
    // Its bytes were written elsewhere and are durable only once synced here.
    if (st.st_size > 0) f->Written(fd, name);
  }
  if (Error e = SyncData(fd, src, forPath)) {
    if (settled) *settled = true;
    res.err = errors::Wrap(e, "Sync");
    ::unlink(name.c_str());
    return res;
  }
  res.path = std::move(name);
  res.written = static_cast<int64_t>(st.st_size);
  return res;
}

}  // namespace lib::fs
