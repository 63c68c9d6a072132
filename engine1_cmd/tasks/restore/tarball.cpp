#include "engine1_cmd/tasks/restore/tarball.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "engine1/restore.h"
#include "engine1_cmd/tasks/restore/restorer.h"
#include "lib/fmt/sprintf.h"

namespace engine1_cmd::tasks::restore {

namespace {

la_ssize_t WriteCallback(struct archive*, void* self, const void* buf, size_t n) {
  auto* p = static_cast<Program*>(self);
  auto w = p->Write(std::span(static_cast<const uint8_t*>(buf), n));
  if (!w) return -1;
  return static_cast<la_ssize_t>(*w);
}

lib::Error ArchiveError(archive* a, std::string_view what) {
  const char* msg = archive_error_string(a);
  return lib::errors::Errorf("%s: %s", what, msg ? msg : "archive write failed");
}

// The entry's content through the archive, refusing more or fewer bytes than the
// header announced.
class EntryWriter final : public lib::io::Writer {
 public:
  EntryWriter(archive* a, int64_t size) : a_(a), left_(size) {}
  lib::Result<size_t> Write(std::span<const uint8_t> p) override {
    if (static_cast<int64_t>(p.size()) > left_) return Fail(lib::errors::New("archive/tar: write too long"));
    size_t done = 0;
    while (done < p.size()) {
      la_ssize_t n = archive_write_data(a_, p.data() + done, p.size() - done);
      if (n <= 0) return Fail(ArchiveError(a_, "tar write"));
      done += static_cast<size_t>(n);
    }
    left_ -= static_cast<int64_t>(p.size());
    return p.size();
  }
  int64_t Left() const { return left_; }

 private:
  archive* a_;
  int64_t left_;
};

void SetTime(archive_entry* e, void (*set)(archive_entry*, time_t, long), const engine1::Time& t) {
  set(e, static_cast<time_t>(t.Unix()), static_cast<long>(t.Nanos()));
}

}  // namespace

tarballRestore::~tarballRestore() { Done().Ignore(); }

lib::Error tarballRestore::Setup(const lib::context::Context& ctx, std::string_view command) {
  auto p = Program::Start(command);
  if (!p) return p.error();
  prog_ = std::move(*p);
  waiter_ = std::thread([this, ctx] {
    lib::Error e = prog_->Wait(ctx);
    std::lock_guard l(procMut_);
    procExit_ = e;
    procExited_ = true;
    // Every later write fails from here on.
    prog_->AbortInput();
  });
  t_ = archive_write_new();
  // The pax form: restricted pax writes whole seconds in plain ustar headers, and the
  // entries' times carry nanoseconds, access and change times.
  archive_write_set_format_pax(t_);
  archive_write_set_bytes_in_last_block(t_, 1);
  if (archive_write_open(t_, prog_.get(), nullptr, WriteCallback, nullptr) != ARCHIVE_OK) {
    return ArchiveError(t_, "tar open");
  }
  return nullptr;
}

std::pair<lib::Error, bool> tarballRestore::getProcExitErr() {
  std::lock_guard l(procMut_);
  return {procExit_, procExited_};
}

lib::Error tarballRestore::restore(const lib::context::Context& ctx, const engine1::walk::TreeJob& job,
                                   engine1::BlobLoader& loader, engine1::Progress* progress) {
  auto [exitErr, exited] = getProcExitErr();
  if (exited) return exitErr ? lib::errors::Wrap(exitErr, "Process exited") : lib::errors::New("Process exited");
  const engine1::Node& node = *job.Node;
  if (node.Type == "socket") return nullptr;
  // An entry name that climbs out of the folder it is unpacked into is not written.
  if (auto safe = SafeTargetPath(".", job.Path, node.Name); !safe) return safe.error();
  for (size_t slash = job.Path.find('/'); slash != std::string::npos; slash = job.Path.find('/', slash + 1)) {
    std::string_view above(job.Path.data(), slash);
    if (links_.contains(std::string(above))) {
      return lib::errors::Errorf("refusing to restore through the symbolic link %q", std::string(above));
    }
  }
  engine1::TarHeader h = node.MakeTarHeader();
  std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname(e.get(), job.Path.c_str());
  mode_t type = 0;
  switch (h.Typeflag) {
    case '0': type = AE_IFREG; break;
    case '2': type = AE_IFLNK; break;
    case '3': type = AE_IFCHR; break;
    case '4': type = AE_IFBLK; break;
    case '5': type = AE_IFDIR; break;
    case '6': type = AE_IFIFO; break;
    default: return lib::errors::Errorf("cannot put a %s item into a tar stream", node.Type);
  }
  // An extractor that keeps a link where a folder comes sets the folder's rights and
  // times through it.
  if (type == AE_IFDIR && links_.contains(job.Path)) {
    return lib::errors::Errorf("refusing to restore a folder over the symbolic link %q", job.Path);
  }
  archive_entry_set_filetype(e.get(), type);
  archive_entry_set_perm(e.get(), static_cast<mode_t>(h.Mode & 07777));
  int64_t size = type == AE_IFREG ? h.Size : 0;
  archive_entry_set_size(e.get(), size);
  if (type == AE_IFLNK) archive_entry_set_symlink(e.get(), h.Linkname.c_str());
  if (type == AE_IFCHR || type == AE_IFBLK) {
    archive_entry_set_rdevmajor(e.get(), static_cast<dev_t>(h.Devmajor));
    archive_entry_set_rdevminor(e.get(), static_cast<dev_t>(h.Devminor));
  }
  archive_entry_set_uid(e.get(), h.Uid);
  archive_entry_set_gid(e.get(), h.Gid);
  if (!h.Uname.empty()) archive_entry_set_uname(e.get(), h.Uname.c_str());
  if (!h.Gname.empty()) archive_entry_set_gname(e.get(), h.Gname.c_str());
  SetTime(e.get(), archive_entry_set_mtime, h.ModTime);
  if (!h.AccessTime.IsZero()) SetTime(e.get(), archive_entry_set_atime, h.AccessTime);
  if (!h.ChangeTime.IsZero()) SetTime(e.get(), archive_entry_set_ctime, h.ChangeTime);
  if (archive_write_header(t_, e.get()) != ARCHIVE_OK) return ArchiveError(t_, "tar header");
  if (type == AE_IFLNK) links_.insert(job.Path);
  EntryWriter w(t_, size);
  lib::Error err = engine1::StreamRestoreContentTo(ctx, node, w, loader, progress);
  if (!err && w.Left() > 0) err = lib::errors::Errorf("archive/tar: missed writing %d bytes", w.Left());
  if (archive_write_finish_entry(t_) != ARCHIVE_OK && !err) err = ArchiveError(t_, "tar flush");
  return err;
}

lib::Error tarballRestore::Done() {
  if (done_) return getProcExitErr().first;
  done_ = true;
  lib::Error err;
  if (t_) {
    if (archive_write_close(t_) != ARCHIVE_OK) err = ArchiveError(t_, "tar close");
    archive_write_free(t_);
    t_ = nullptr;
  }
  if (prog_) prog_->CloseInput();
  if (waiter_.joinable()) waiter_.join();
  auto [exitErr, exited] = getProcExitErr();
  if (exitErr) return exitErr;
  return err;
}

}  // namespace engine1_cmd::tasks::restore
