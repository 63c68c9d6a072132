#include "engine1_cmd/tasks/restore/tarball.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "engine1/chunker/chunker.h"
#include "engine1/restore.h"
#include "engine1_cmd/tasks/restore/restorer.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::restore {

namespace {

la_ssize_t WriteCallback(struct archive*, void* self, const void* buf, size_t n) {
  auto* p = static_cast<lib::io::Writer*>(self);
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
    // What fits is written, so that the entry stays whole; the rest is the error.
    const bool tooLong = static_cast<int64_t>(p.size()) > left_;
    if (tooLong) p = p.first(static_cast<size_t>(left_));
    size_t done = 0;
    while (done < p.size()) {
      la_ssize_t n = archive_write_data(a_, p.data() + done, p.size() - done);
      if (n <= 0) return Fail(ArchiveError(a_, "tar write"));
      done += static_cast<size_t>(n);
      left_ -= n;
    }
    if (tooLong) return Fail(lib::errors::New("archive/tar: write too long"));
    return p.size();
  }
  int64_t Left() const { return left_; }

 private:
  archive* a_;
  int64_t left_;
};

// A file's whole content gathered before its header goes out, up to a bound.
class Gathered final : public lib::io::Writer {
 public:
  explicit Gathered(uint64_t most) : most_(most) {}
  lib::Result<size_t> Write(std::span<const uint8_t> p) override {
    if (p.size() > most_ - bytes.size()) return Fail(lib::errors::New("archive/tar: write too long"));
    bytes.insert(bytes.end(), p.begin(), p.end());
    return p.size();
  }
  std::vector<uint8_t> bytes;

 private:
  uint64_t most_;
};

// Files up to this size are read whole before their entry is written, so that one
// whose content fails or falls short is left out with an error of its own while the
// stream goes on; a larger one goes out as it is read.
constexpr uint64_t kGatheredFile = 4 << 20;

// An archive that has written a header but cannot write the bytes it announced: the
// stream is ended where it stands, with no padding, so that the program that reads it
// finds it cut short instead of an entry that looks whole.
lib::Error Cut(archive* a, const lib::Error& why, std::string_view path) {
  archive_write_fail(a);
  return lib::errors::Errorf("the tar stream was cut at %q: %s", std::string(path), why.Text());
}

// libarchive says ARCHIVE_WARN where it wrote what it was asked but had something to
// say; only a failure means the entry is not out.
bool Wrote(int rc) { return rc == ARCHIVE_OK || rc == ARCHIVE_WARN; }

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
    lib::sync::MutexLock l(procMut_);
    procExit_ = e;
    procExited_ = true;
    // Every later write fails from here on.
    prog_->AbortInput();
  });
  return Open(*prog_);
}

lib::Error tarballRestore::Open(lib::io::Writer& out) {
  t_ = archive_write_new();
  // The pax form: restricted pax writes whole seconds in plain ustar headers, and the
  // entries' times carry nanoseconds, access and change times.
  archive_write_set_format_pax(t_);
  // Names, link targets and owner names are bytes: written as they are, with the pax
  // record that says so, never translated through a locale (which left out every
  // name that the locale cannot spell).
  if (archive_write_set_options(t_, "hdrcharset=BINARY") != ARCHIVE_OK) return ArchiveError(t_, "tar open");
  // Unblocked: each piece goes to the program as it is written, so that a stream cut
  // short (below) ends where it was cut, not at the last full block before it, which
  // would read as a whole archive that only lacks its later entries.
  archive_write_set_bytes_per_block(t_, 0);
  archive_write_set_bytes_in_last_block(t_, 1);
  if (archive_write_open(t_, static_cast<void*>(&out), nullptr, WriteCallback, nullptr) != ARCHIVE_OK) {
    return ArchiveError(t_, "tar open");
  }
  return nullptr;
}

std::pair<lib::Error, bool> tarballRestore::getProcExitErr() {
  lib::sync::MutexLock l(procMut_);
  return {procExit_, procExited_};
}

lib::Error tarballRestore::restore(const lib::context::Context& ctx, const engine1::walk::TreeJob& job,
                                   engine1::BlobLoader& loader, engine1::Progress* progress) {
  auto [exitErr, exited] = getProcExitErr();
  if (exited) return exitErr ? lib::errors::Wrap(exitErr, "Process exited") : lib::errors::New("Process exited");
  if (cut_) return cut_;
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
  const engine1::ID pathHash = engine1::Hash(std::string_view(job.Path));
  if (written_.contains(pathHash)) {
    return lib::errors::Errorf("refusing a second entry for %q in the tar stream", job.Path);
  }
  const int64_t size = type == AE_IFREG ? h.Size : 0;
  const uint64_t blobs = node.Content ? node.Content->size() : 0;
  if (size < 0 || static_cast<uint64_t>(size) > blobs * engine1::chunker::kMaxSize) {
    return lib::errors::Errorf("the file claims %d bytes, more than its %d blob(s) can hold", size, blobs);
  }
  std::optional<Gathered> whole;
  if (size > 0 && static_cast<uint64_t>(size) <= kGatheredFile) {
    whole.emplace(static_cast<uint64_t>(size));
    whole->bytes.reserve(static_cast<size_t>(size));
    if (lib::Error err = engine1::StreamRestoreContentTo(ctx, node, *whole, loader, progress)) return err;
    if (whole->bytes.size() != static_cast<uint64_t>(size)) {
      return lib::errors::Errorf("the file's content holds %d bytes, where the file claims %d",
                                 whole->bytes.size(), size);
    }
  }
  archive_entry_set_filetype(e.get(), type);
  archive_entry_set_perm(e.get(), static_cast<mode_t>(h.Mode & 07777));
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
  // Whatever becomes of the header, an extractor may have been given the entry.
  written_.insert(pathHash);
  if (type == AE_IFLNK) links_.insert(job.Path);
  if (!Wrote(archive_write_header(t_, e.get()))) return cut_ = Cut(t_, ArchiveError(t_, "tar header"), job.Path);
  EntryWriter w(t_, size);
  lib::Error err;
  if (whole) {
    auto n = w.Write(whole->bytes);
    if (!n) err = n.error();
  } else {
    err = engine1::StreamRestoreContentTo(ctx, node, w, loader, progress);
  }
  if (!err && w.Left() > 0) err = lib::errors::Errorf("archive/tar: missed writing %d bytes", w.Left());
  // What the header announced and was not written would be padded out with zeros.
  if (w.Left() > 0) return cut_ = Cut(t_, err, job.Path);
  if (!Wrote(archive_write_finish_entry(t_))) return cut_ = Cut(t_, ArchiveError(t_, "tar flush"), job.Path);
  return err;
}

lib::Error tarballRestore::Done() {
  if (done_) return getProcExitErr().first;
  done_ = true;
  lib::Error err;
  if (t_) {
    if (cut_) {
      err = cut_;
    } else if (archive_write_close(t_) != ARCHIVE_OK) {
      err = ArchiveError(t_, "tar close");
    }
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
