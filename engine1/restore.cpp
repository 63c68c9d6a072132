#include "engine1/restore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/cpus/cpus.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/actas.h"
#include "lib/fs/backupwrite.h"
#include "lib/fs/fs.h"
#include "lib/winefs/winefs.h"

namespace engine1 {

namespace {

namespace errors = lib::errors;
namespace fs = lib::fs;

Error NotImplemented(const std::string& type) { return errors::Errorf("filetype %q not implemented!\n", type); }

BlobWrittenFunc Reporter(Progress* progress) {
  if (!progress) return nullptr;
  return [progress](size_t n) {
    Stat s;
    s.Blobs = 1;
    s.Bytes = n;
    progress->Report(s);
  };
}

// The content restore of one node into a sink (nothing for an empty or absent content).
Error RestoreNodeContent(const Context& ctx, const Node& node, lib::io::Writer& w, BlobLoader& loader,
                         Progress* progress) {
  if (node.Size == 0 || !node.Content || node.Content->empty()) return nullptr;
  return RestoreContent(ctx, *node.Content, loader, w, Reporter(progress));
}

// A file of this many blobs or more is written at its blobs' offsets (see
// RestoreContentAt); a smaller one is not worth it, and the folder's other files are
// written beside it anyway.
constexpr size_t kSideBySideBlobs = 4;
// Writers of one file. The system takes a file's lock for every write into its page
// cache and holds it through the copy, so writers of one file only wait for each other,
// spinning as they wait: a 4 GiB file restored to a folder took as long with four
// writers as with one (6.2 against 6.1 s, and 4.5 against 4.6 s to a memory file
// system) and 4.5 CPU-seconds more. The other files of a folder are written beside it.
constexpr int kFileWriters = 1;

Error RestoreFileContent(const Context& ctx, const Node& node, fs::RestoreFile& file, BlobLoader& loader,
                         Progress* progress) {
  if (node.Size == 0 || !node.Content || node.Content->size() < kSideBySideBlobs) {
    return RestoreNodeContent(ctx, node, file, loader, progress);
  }
  return RestoreContentAt(
      ctx, *node.Content, loader,
      [&file](std::span<const uint8_t> piece, int64_t at) { return file.WriteAt(piece, at); },
      std::min(lib::cpus::Allowed(), kFileWriters), Reporter(progress));
}

// Not while writing as an account: what is restored into its folder is the account's.
bool MayGiveFilesAway() {
  static const bool root = ::geteuid() == 0;
  return root && !fs::ActingAsAccount();
}

struct timespec ToTimespec(const Time& t) {
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(t.Unix());
  ts.tv_nsec = static_cast<long>(t.Nanos());
  return ts;
}

// The owner step: the owner can be set only by a process that may give files away;
// elsewhere the entry keeps the restoring account as its owner, as it would on Windows.
Error OwnerStep(const Error& err) {
  if (err && fs::IsPermission(err)) return nullptr;
  return err ? errors::Wrap(err, "Lchown") : nullptr;
}

// A file's metadata steps run on the open file before it gets its name, so they need
// no lookup of that name; a failure among them is reported, as for other entries, only
// once the file is in place.
Error RestoreFileAt(const Context& ctx, const Node& node, std::string_view path, BlobLoader& loader,
                    Progress* progress) {
  auto f = fs::RestoreFile::Create(path, 0600);
  if (!f) return errors::Wrap(f.error(), "OpenFile");
  fs::RestoreFile& file = **f;
  if (Error err = RestoreFileContent(ctx, node, file, loader, progress)) {
    file.Close().Ignore();
    return err;
  }
  if (Error err = file.EndContent()) return errors::Wrap(err, "Close");
  Error first = MayGiveFilesAway() ? OwnerStep(file.SetOwner(node.UID, node.GID)) : nullptr;
  if (Error err = file.SetMode(node.Mode); err && !first) first = errors::Wrap(err, "Chmod");
  if (Error err = file.SetTimes(ToTimespec(node.AccessTime), ToTimespec(node.ModTime)); err && !first) {
    first = errors::Wrap(err, "UtimesNano");
  }
  if (Error err = file.Commit()) return errors::Wrap(err, "Close");
  return first;
}

Error RestoreEfsAt(const Context& ctx, const Node& node, std::string_view path, BlobLoader& loader,
                   Progress* progress) {
  std::string temp = fs::RestoreTempPath(path);
  auto w = lib::winefs::OpenForRestore(temp);
  if (!w) return errors::Wrap(w.error(), "OpenFile");
  Error err = RestoreNodeContent(ctx, node, **w, loader, progress);
  // Close ends the import and is where its own result is reported.
  Error closeErr = (*w)->Close();
  if (!err) err = closeErr;
  if (!err) err = fs::Rename(temp, path);
  if (err) {
    ::unlink(temp.c_str());
    return errors::Wrap(err, "Restore");
  }
  return nullptr;
}

Error RestoreOwner(const Node& node, std::string_view path) {
  if (!MayGiveFilesAway()) return nullptr;
  return OwnerStep(fs::Lchown(path, node.UID, node.GID));
}

}  // namespace

bool HasRestoreContent(const Node& node) {
  return (node.Type == "file" || node.Type == "winefs") && node.Size > 0 && node.Content && !node.Content->empty();
}

Error RestoreTimestamps(const Node& node, std::string_view path) {
  if (node.Type == "symlink") return nullptr;
  if (Error err = fs::UtimesNano(path, ToTimespec(node.AccessTime), ToTimespec(node.ModTime))) {
    return errors::Wrap(err, "UtimesNano");
  }
  return nullptr;
}

Error CreateAt(const Context& ctx, const Node& node, std::string_view path, BlobLoader& loader,
               Progress* progress) {
  const std::string& type = node.Type;
  if (type == "file") {
    return RestoreFileAt(ctx, node, path, loader, progress);
  } else if (type == "winefs") {
    if (Error err = RestoreEfsAt(ctx, node, path, loader, progress)) return err;
  } else if (type == "dir") {
    if (Error err = fs::Mkdir(path, node.Mode)) {
      auto st = fs::Stat(path);
      if (!st || !(*st)->IsDir()) return errors::Wrap(err, "Mkdir");
    }
  } else if (type == "symlink") {
    if (Error err = fs::Symlink(node.LinkTarget, path)) return errors::Wrap(err, "Symlink");
  } else if (type == "dev" || type == "chardev" || type == "fifo") {
    // A restore makes no device nodes or FIFOs: they belong to the system they were found on.
    return errors::New("device nodes and FIFOs are not restored");
  } else if (type == "socket") {
    return nullptr;
  } else {
    return NotImplemented(type);
  }

  Error first = RestoreOwner(node, path);
  if (type != "symlink") {
    if (Error err = fs::Chmod(path, node.Mode); err && !first) first = errors::Wrap(err, "Chmod");
  }
  if (type != "dir") {
    if (Error err = RestoreTimestamps(node, path); err && !first) first = err;
  }
  return first;
}

Error StreamRestoreContentTo(const Context& ctx, const Node& node, lib::io::Writer& w,
                             BlobLoader& loader, Progress* progress) {
  const std::string& type = node.Type;
  if (type == "file" || type == "winefs") return RestoreNodeContent(ctx, node, w, loader, progress);
  if (type == "dev" || type == "dir" || type == "fifo" || type == "socket" || type == "chardev" ||
      type == "symlink") {
    return nullptr;
  }
  return NotImplemented(type);
}

}  // namespace engine1
