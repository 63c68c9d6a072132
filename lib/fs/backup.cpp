/*
 * Opens a file for backup by trying the backup-stream route first and a plain open after it, and
 * on Linux also produces the stream that the first route consumes. LinuxBackupReader turns a file
 * into headers, file ranges and attribute values; BackupRoute reads headers up to the data stream
 * and returns either the reader placed there or a sparse reader that fills gaps with zeros. The
 * backup-API reader borrows the file and the header reader borrows the backup-API reader, so
 * closing and handing over follow that order. The raw EFS and zero-byte readers stand apart from
 * this route.
 */
#include "lib/fs/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "lib/sebackup/sebackup.h"
#include "lib/winefs/winefs.h"

namespace lib::fs {

// ---- The Linux backup-stream producer ----

namespace {

// One piece of the produced stream: bytes held in memory, then a range of the file.
struct Segment {
  std::vector<uint8_t> bytes;
  // Moves forward as fileLen shrinks, so the two describe what is still to be sent.
  int64_t fileOff = 0;
  int64_t fileLen = 0;
};

class LinuxBackupReader final : public io::ReadCloser {
 public:
  explicit LinuxBackupReader(File& f) : f_(f) {}

  // The layout waits for the first call because a constructor has no way to return an errno. One
  // call serves either memory or file range, so short reads are normal: for a 13-byte dense file
  // and a large buffer, the first call gives the 20 header bytes and the content follows in later
  // calls.
  Result<size_t> Read(std::span<uint8_t> p) override {
    if (!built_) {
      built_ = true;
      if (int e = Build()) return Fail(MakePathErrno("BackupRead", f_.Name(), e));
    }
    // Without this, a zero-length pread would return 0 and be taken for a file that shrank.
    if (p.empty()) return 0;
    while (!segs_.empty()) {
      Segment& s = segs_.front();
      if (pos_ < s.bytes.size()) {
        size_t n = std::min(p.size(), s.bytes.size() - pos_);
        std::memcpy(p.data(), s.bytes.data() + pos_, n);
        pos_ += n;
        return n;
      }
      if (s.fileLen > 0) {
        size_t want = static_cast<size_t>(std::min<int64_t>(s.fileLen, static_cast<int64_t>(p.size())));
        ssize_t n = ::pread(f_.Fd(), p.data(), want, s.fileOff);
        if (n < 0) {
          // Nothing has moved yet, so the loop repeats the same read.
          if (errno == EINTR) continue;
          return Fail(MakePathErrno("BackupRead", f_.Name(), errno));
        }
        if (n == 0) {
          // The file shrank after its streams were laid out.
          return Fail(MakePathError("BackupRead", f_.Name(), io::ErrUnexpectedEof()));
        }
        s.fileOff += n;
        s.fileLen -= n;
        return static_cast<size_t>(n);
      }
      segs_.pop_front();
      pos_ = 0;
    }
    return Fail(io::Eof());
  }

  // The file is borrowed and stays open for its owner to close.
  Error Close() override {
    segs_.clear();
    return nullptr;
  }

 private:
  // Lays the streams out: the data stream (plain or as sparse blocks), then one named
  // stream per extended attribute. Returns an errno value.
  int Build() {
    int fd = f_.Fd();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (S_ISREG(st.st_mode)) {
      int64_t size = st.st_size;
      std::vector<std::pair<int64_t, int64_t>> ranges;
      bool sparse = false;
      if (size > 0) {
        // A file without holes reports its end as the first hole, so only an answer below size
        // means sparse. If the call fails, the file is sent as dense and its holes read as plain
        // zeros.
        off_t hole = ::lseek(fd, 0, SEEK_HOLE);
        if (hole >= 0 && hole < size) {
          sparse = true;
          int64_t pos = 0;
          while (pos < size) {
            off_t d = ::lseek(fd, pos, SEEK_DATA);
            if (d < 0) {
              // ENXIO means no data from pos to the end: the file closes with a hole or is one
              // hole throughout.
              if (errno == ENXIO) break;
              return errno;
            }
            off_t h = ::lseek(fd, d, SEEK_HOLE);
            if (h < 0) return errno;
            // The file may have grown since fstat; ranges stay within the size taken then.
            int64_t end = std::min<int64_t>(h, size);
            if (end > d) ranges.emplace_back(d, end - d);
            pos = h;
          }
        }
        ::lseek(fd, 0, SEEK_SET);
      }
      if (sparse) {
        // This stream is empty and its content follows as blocks. Size 0 together with the
        // attribute is what BackupRoute looks for.
        segs_.push_back({EncodeStreamHeader(kBackupData, kStreamSparseAttribute, 0, ""), 0, 0});
        for (auto [off, len] : ranges) {
          // The offset counts as stream data, hence the 8 extra: a 4096-byte range is announced as
          // 4104, and BackupStreamReader takes the 8 off again.
          Segment s{EncodeStreamHeader(kBackupSparseBlock, 0, static_cast<uint64_t>(len) + 8, ""), off, len};
          // Least significant byte first: offset 8192 (0x2000) becomes 00 20 and six zero bytes,
          // placed between the header and the file range.
          for (int i = 0; i < 8; ++i) s.bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(off) >> (8 * i)));
          segs_.push_back(std::move(s));
        }
      } else {
        // An empty file gets a header of size 0, which BackupRoute rejects so that the plain open
        // serves it.
        segs_.push_back({EncodeStreamHeader(kBackupData, 0, static_cast<uint64_t>(size), ""), 0, size});
      }
    }
    return AddAttributes(fd);
  }

  // Values are read up front, so the size in each header matches the bytes behind it. A file
  // system without attribute support counts as having none.
  int AddAttributes(int fd) {
    ssize_t n = ::flistxattr(fd, nullptr, 0);
    if (n < 0) return (errno == ENOTSUP) ? 0 : errno;
    if (n == 0) return 0;  // most files: no attributes to list
    // The extra zero byte keeps the last name terminated inside the buffer.
    std::vector<char> names(static_cast<size_t>(n) + 1);
    n = ::flistxattr(fd, names.data(), names.size());
    if (n < 0) return (errno == ENOTSUP) ? 0 : errno;
    for (ssize_t i = 0; i < n;) {
      std::string name(names.data() + i);
      i += static_cast<ssize_t>(name.size()) + 1;
      if (name.empty()) continue;
      ssize_t vn = ::fgetxattr(fd, name.c_str(), nullptr, 0);
      if (vn < 0) {
        if (errno == ENODATA) continue;  // removed meanwhile
        return errno;
      }
      std::vector<uint8_t> value(static_cast<size_t>(vn));
      vn = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
      if (vn < 0) return errno;
      // The value may have shrunk between the two calls; the header must state what was really
      // read.
      value.resize(static_cast<size_t>(vn));
      Segment s{EncodeStreamHeader(kBackupAlternateData, 0, value.size(), ":" + name + ":$DATA"), 0, 0};
      s.bytes.insert(s.bytes.end(), value.begin(), value.end());
      segs_.push_back(std::move(s));
    }
    return 0;
  }

  // Borrowed, so it must outlive this reader.
  File& f_;
  bool built_ = false;
  std::deque<Segment> segs_;
  // Position in the front segment's bytes; back to 0 whenever a segment is dropped.
  size_t pos_ = 0;
};

class LinuxBackupApi final : public BackupApi {
 public:
  Result<FilePtr> CreateFile(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    // Linux refuses O_NOATIME with EPERM to callers who neither own the file nor hold the needed
    // capability. Only that refusal leads to a second open without the flag.
    if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(MakePathErrno("open", path, errno));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<File>(fd, path);
  }
  std::unique_ptr<io::ReadCloser> BackupRead(File& f) override { return std::make_unique<LinuxBackupReader>(f); }
};

}  // namespace

BackupApi& PlatformBackupApi() {
  static LinuxBackupApi api;
  return api;
}

// ---- Readers ----

windowsBackupFileStream::windowsBackupFileStream(FilePtr f, std::unique_ptr<io::ReadCloser> bfr)
    : f_(std::move(f)), bfr_(std::move(bfr)), bsr_(std::make_unique<BackupStreamReader>(*bfr_)) {}

// f_ is empty after Close or Release, so the handle is closed at most once.
windowsBackupFileStream::~windowsBackupFileStream() {
  if (f_) Close().Ignore();
}

// The header reader goes first because it refers to *bfr_. Afterwards Close and Stat report EBADF,
// while Read and bsr() must not be called, as bsr_ is null.
std::pair<FilePtr, std::unique_ptr<io::ReadCloser>> windowsBackupFileStream::Release() {
  bsr_.reset();
  return {std::move(f_), std::move(bfr_)};
}

Result<size_t> windowsBackupFileStream::Read(std::span<uint8_t> p) { return bsr_->Read(p); }

// The backup-API reader is closed before the file it borrows, and the file is closed even when
// that fails; the first error wins.
Error windowsBackupFileStream::Close() {
  if (!f_) return MakePathErrno("close", "", EBADF);
  Error err = bfr_->Close();
  Error ferr = f_->Close();
  f_.reset();
  return err ? err : ferr;
}

Result<FileInfoPtr> windowsBackupFileStream::Stat() const {
  if (!f_) return Fail(MakePathErrno("stat", "", EBADF));
  return f_->Stat();
}

Result<std::unique_ptr<windowsBackupSparseStream>> NewWindowsBackupSparseStream(FilePtr f,
                                                                               std::unique_ptr<io::ReadCloser> bfr) {
  // From here the stream owns both arguments, so an early return closes them through its
  // destructor.
  std::unique_ptr<windowsBackupSparseStream> s(new windowsBackupSparseStream(std::move(f), std::move(bfr)));
  auto st = s->Stat();
  if (!st) return Fail(errors::Wrap(st.error(), "Sparse file"));
  // The sparse stream carries no total size, so the end of a trailing hole is known only from the
  // file.
  s->expectSize_ = (*st)->Size();
  if (Error err = s->nextSparseHeader()) return Fail(errors::Wrap(err, "Sparse file"));
  return s;
}

// Success with currentStreamHeader_ empty means that no block is left and the rest is zeros.
// Streams of other kinds are passed over.
Error windowsBackupSparseStream::nextSparseHeader() {
  currentStreamHeader_.reset();
  for (;;) {
    auto h = bsr_->Next();
    if (!h) {
      if (h.error() == io::Eof()) return nullptr;
      return h.error();
    }
    if (h->Id != kBackupSparseBlock) continue;
    // Bytes already given out cannot be taken back, so after a block 40-60 one at 50 is refused.
    if (h->Offset < readPtr_) {
      return errors::Errorf("Bad sparse block ordering (found range %d-%d after position %d)", h->Offset,
                            h->Offset + h->Size, readPtr_);
    }
    currentStreamHeader_ = std::move(*h);
    return nullptr;
  }
}

Result<size_t> windowsBackupSparseStream::ReadZeroes(int64_t n, std::span<uint8_t> p) {
  size_t count = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(p.size())));
  std::memset(p.data(), 0, count);
  readPtr_ += static_cast<int64_t>(count);
  return count;
}

// The position decides each pass: zeros before the block, its bytes inside it, the next header
// once it is used up. With size 100 and 3 bytes at 10, a large buffer gets 10 zeros, the 3 bytes,
// then 87 zeros.
Result<size_t> windowsBackupSparseStream::Read(std::span<uint8_t> p) {
  for (;;) {
    if (readPtr_ == expectSize_) return Fail(io::Eof());
    // Happens when a block carries the position past the size taken at opening.
    if (readPtr_ > expectSize_) return Fail(io::ErrUnexpectedEof());
    if (!currentStreamHeader_) return ReadZeroes(expectSize_ - readPtr_, p);
    const BackupHeader& h = *currentStreamHeader_;
    if (readPtr_ < h.Offset) return ReadZeroes(h.Offset - readPtr_, p);
    if (readPtr_ < h.Offset + h.Size) {
      auto n = bsr_->Read(p);
      if (!n) {
        // The block ended before its declared size: the stream is cut short.
        if (n.error() == io::Eof()) return Fail(io::ErrUnexpectedEof());
        return Fail(n.error());
      }
      readPtr_ += static_cast<int64_t>(*n);
      return n;
    }
    if (Error err = nextSparseHeader()) return Fail(err);
  }
}

namespace {

Result<std::unique_ptr<FileForBackup>> BackupRoute(BackupApi& api, std::string_view path) {
  // An embedded NUL would end the path early in the C call and name another file.
  if (path.find('\0') != std::string_view::npos) return Fail(errors::Wrap(errors::FromErrno(EINVAL), "UTF16"));
  auto f = api.CreateFile(std::string(path));
  if (!f) return Fail(errors::Wrap(f.error(), "CreateFile"));
  // The reader refers to the File object, which stays where it is when its owning pointer moves
  // into the stream.
  auto bfr = api.BackupRead(**f);
  auto stream = std::make_unique<windowsBackupFileStream>(std::move(*f), std::move(bfr));
  int segments = 0;
  BackupHeader data;
  for (;;) {
    auto h = stream->bsr().Next();
    if (!h) {
      stream->Close().Ignore();
      return Fail(errors::Errorf("After %d segments: %s", segments, h.error().Text()));
    }
    ++segments;
    // The count includes this stream. Data of streams ahead of it is skipped by the following
    // Next.
    if (h->Id == kBackupData) {
      data = std::move(*h);
      break;
    }
  }
  if (data.Size == 0 && (data.Attributes & kStreamSparseAttribute)) {
    // The sparse reader takes the handle and the backup-API reader over; the stream
    // reader starts afresh between streams.
    auto parts = stream->Release();
    auto sparse = NewWindowsBackupSparseStream(std::move(parts.first), std::move(parts.second));
    if (!sparse) return Fail(sparse.error());
    return std::unique_ptr<FileForBackup>(std::move(*sparse));
  }
  // The header reader stands at the first data byte and stops at the stream's end, so later
  // streams never reach the caller.
  if (data.Size != 0) return std::unique_ptr<FileForBackup>(std::move(stream));
  stream->Close().Ignore();
  return Fail(errors::New("Zero-byte data stream"));
}

// Stat looks the path up anew on each call, so it describes the path at that moment and not the
// open reader.
class efsOpenBackupFile final : public FileForBackup {
 public:
  efsOpenBackupFile(std::string name, std::unique_ptr<io::ReadCloser> rc) : name_(std::move(name)), rc_(std::move(rc)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return rc_->Read(p); }
  Error Close() override { return rc_->Close(); }
  Result<FileInfoPtr> Stat() const override { return fs::Stat(name_); }

 private:
  std::string name_;
  std::unique_ptr<io::ReadCloser> rc_;
};

// Never opens the path, so a missing file shows only when Stat is called.
class zeroByteFile final : public FileForBackup {
 public:
  explicit zeroByteFile(std::string name) : name_(std::move(name)) {}
  Result<size_t> Read(std::span<uint8_t>) override { return Fail(io::Eof()); }
  Error Close() override { return nullptr; }
  Result<FileInfoPtr> Stat() const override { return fs::Stat(name_); }

 private:
  std::string name_;
};

}  // namespace

// The backup route's error is kept only for the message when both routes fail; if the plain open
// works, the caller sees no trace of it.
Result<std::unique_ptr<FileForBackup>> OpenForBackupWith(BackupApi& api, std::string_view path) {
  Error kept;
  if (sebackup::Enabled()) {
    auto r = BackupRoute(api, path);
    if (r) return r;
    kept = errors::Wrap(r.error(), "BackupRead");
  }
  auto f = Open(path);
  if (f) return std::unique_ptr<FileForBackup>(std::move(*f));
  if (kept) {
    return Fail(errors::Errorf("%s. Additionally, Open failed because: %s", kept.Text(), f.error().Text()));
  }
  // Reached only when the backup route was not tried.
  return Fail(errors::Wrap(f.error(), "Open"));
}

Result<std::unique_ptr<FileForBackup>> OpenForBackup(std::string_view path) {
  return OpenForBackupWith(PlatformBackupApi(), path);
}

Result<std::unique_ptr<FileForBackup>> OpenForBackup_WinEFS(std::string_view path) {
  auto rc = winefs::OpenForBackup(path);
  if (!rc) return Fail(errors::Wrap(rc.error(), "OpenEncryptedFileRaw"));
  return std::unique_ptr<FileForBackup>(std::make_unique<efsOpenBackupFile>(std::string(path), std::move(*rc)));
}

std::unique_ptr<FileForBackup> OpenZeroByteFile(std::string_view path) {
  return std::make_unique<zeroByteFile>(std::string(path));
}

}  // namespace lib::fs
