#include "engine1/restore.h"

#include <unistd.h>

#include <cerrno>

#include "engine1/multiloader/multiloader.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "lib/fmt/sprintf.h"
#include "lib/fs/backupwrite.h"
#include "lib/fs/fs.h"
#include "lib/winefs/winefs.h"

namespace engine1 {

namespace {

namespace errors = lib::errors;
namespace fs = lib::fs;

Error NotImplemented(const std::string& type) { return errors::Errorf("filetype %q not implemented!\n", type); }

// The content restore of one node into a sink (nothing for an empty or absent content).
Error RestoreNodeContent(const Context& ctx, const Node& node, lib::io::Writer& w, const BlobLoaderFactory& loaders,
                         Progress* progress) {
  if (node.Size == 0 || !node.Content || node.Content->empty()) return nullptr;
  BlobWrittenFunc report;
  if (progress) {
    report = [progress](size_t n) {
      Stat s;
      s.Blobs = 1;
      s.Bytes = n;
      progress->Report(s);
    };
  }
  // The tasks work on their own copy of the content list.
  std::vector<ID> content = *node.Content;
  return RestoreContent(ctx, content, loaders, w, report);
}

Error RestoreFileAt(const Context& ctx, const Node& node, std::string_view path, const BlobLoaderFactory& loaders,
                    Progress* progress) {
  auto f = fs::RestoreFile::Create(path, 0600);
  if (!f) return errors::Wrap(f.error(), "OpenFile");
  if (Error err = RestoreNodeContent(ctx, node, **f, loaders, progress)) {
    (*f)->Close().Ignore();
    return err;
  }
  if (Error err = (*f)->Commit()) return errors::Wrap(err, "Close");
  return nullptr;
}

Error RestoreEfsAt(const Context& ctx, const Node& node, std::string_view path, const BlobLoaderFactory& loaders,
                   Progress* progress) {
  std::string temp = fs::RestoreTempPath(path);
  auto w = lib::winefs::OpenForRestore(temp);
  if (!w) return errors::Wrap(w.error(), "OpenFile");
  Error err = RestoreNodeContent(ctx, node, **w, loaders, progress);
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

// The owner can be set only by a process that may give files away; elsewhere the
// entry keeps the restoring account as its owner, as it would on Windows.
Error RestoreOwner(const Node& node, std::string_view path) {
  if (::geteuid() != 0) return nullptr;
  Error err = fs::Lchown(path, node.UID, node.GID);
  if (err && fs::IsPermission(err)) return nullptr;
  return err ? errors::Wrap(err, "Lchown") : nullptr;
}

struct timespec ToTimespec(const Time& t) {
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(t.Unix());
  ts.tv_nsec = static_cast<long>(t.Nanos());
  return ts;
}

class MultiBlobLoader final : public BlobLoader {
 public:
  MultiBlobLoader(const Context& ctx, RepoAccess& repo, std::shared_ptr<RepoAccess> keep)
      : keep_(std::move(keep)), ml_(ctx, repo) {}
  Result<std::vector<uint8_t>> LoadBlob(const Context& ctx, BlobType t, const ID& id) override {
    return ml_.LoadBlob(ctx, t, id);
  }

 private:
  std::shared_ptr<RepoAccess> keep_;  // declared first: the loader's tasks end before it goes
  multiloader::MultiLoader ml_;
};

}  // namespace

BlobLoaderFactory MultiLoaders(RepoAccess& repo) {
  return [&repo](const Context& ctx) { return std::make_shared<MultiBlobLoader>(ctx, repo, nullptr); };
}

BlobLoaderFactory RepositoryLoaders(repository::Repository& repo) {
  auto access = std::make_shared<RepositoryAccess>(repo);
  return [access](const Context& ctx) { return std::make_shared<MultiBlobLoader>(ctx, *access, access); };
}

Error RestoreTimestamps(const Node& node, std::string_view path) {
  if (node.Type == "symlink") return nullptr;
  if (Error err = fs::UtimesNano(path, ToTimespec(node.AccessTime), ToTimespec(node.ModTime))) {
    return errors::Wrap(err, "UtimesNano");
  }
  return nullptr;
}

Error CreateAt(const Context& ctx, const Node& node, std::string_view path, const BlobLoaderFactory& loaders,
               Progress* progress) {
  const std::string& type = node.Type;
  if (type == "file") {
    if (Error err = RestoreFileAt(ctx, node, path, loaders, progress)) return err;
  } else if (type == "winefs") {
    if (Error err = RestoreEfsAt(ctx, node, path, loaders, progress)) return err;
  } else if (type == "dir") {
    if (Error err = fs::Mkdir(path, node.Mode)) {
      auto st = fs::Stat(path);
      if (!st || !(*st)->IsDir()) return errors::Wrap(err, "Mkdir");
    }
  } else if (type == "symlink") {
    if (Error err = fs::Symlink(node.LinkTarget, path)) return errors::Wrap(err, "Symlink");
  } else if (type == "dev" || type == "chardev" || type == "fifo") {
    return errors::New("device nodes cannot be created on windows");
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
                             const BlobLoaderFactory& loaders, Progress* progress) {
  const std::string& type = node.Type;
  if (type == "file" || type == "winefs") return RestoreNodeContent(ctx, node, w, loaders, progress);
  if (type == "dev" || type == "dir" || type == "fifo" || type == "socket" || type == "chardev" ||
      type == "symlink") {
    return nullptr;
  }
  return NotImplemented(type);
}

}  // namespace engine1
