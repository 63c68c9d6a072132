// The Linux stand-in of the raw EFS functions. A file counts as encrypted when it
// carries the marker attribute; its raw form is the magic, the content length and the
// content (raw.h). An import creates the file, writes the content and sets the marker.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib/utf16le/utf16le.h"
#include "lib/winefs/marker.h"
#include "lib/winefs/raw/raw.h"
#include "lib/winerror/winerror.h"

namespace lib::winefs::raw {
namespace {

constexpr size_t kPiece = 64 * 1024;

// State of one open file, passed around as the opaque context. The open call allocates it and
// CloseEncryptedFileRaw frees it; flags decide whether it may be read or written.
struct Context {
  std::string path;
  EfsFlag flags;
  int fd;
};

// Must run right after the failed call, before another call can change errno.
uint32_t LastCode() { return winerror::FromLinux(errno); }

class LinuxEfsApi final : public EfsApi {
 public:
  bool WantsBackslashes() const override { return false; }

  uint32_t OpenEncryptedFileRawW(std::span<const uint8_t> path16, EfsFlag flags, void** context) override {
    // The path may arrive with its terminating zero unit, which has to go before the emptiness
    // test.
    auto path = utf16le::UTF16LEBytesToString_SkipTrailingNulls(path16);
    if (!path || path->empty()) return winerror::kInvalidParameter;
    // An import empties an existing file here, before any raw data has been checked.
    int fd = (flags & kCreateForImport) ? ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                                        : ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LastCode();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      // The code is taken before close, which could change errno. st starts zeroed, so a failed
      // fstat does not look like a directory.
      uint32_t code = S_ISDIR(st.st_mode) ? winerror::kAccessDenied : LastCode();
      ::close(fd);
      // A code of 0 would tell the caller that the open succeeded, although no context was set.
      return code == 0 ? winerror::kInvalidFunction : code;
    }
    *context = new Context{*path, flags, fd};
    return 0;
  }

  uint32_t ReadEncryptedFileRaw(ExportCallback cb, void* key, void* context) override {
    auto* c = static_cast<Context*>(context);
    if (!c || (c->flags & kCreateForImport)) return winerror::kInvalidParameter;
    struct stat st {};
    if (::fstat(c->fd, &st) != 0) return LastCode();
    // The length is fixed here and goes out in the header, so bytes appended during the export are
    // left out.
    uint64_t size = static_cast<uint64_t>(st.st_size);
    uint8_t header[kRawHeaderSize];
    std::memcpy(header, kRawMagic.data(), 8);
    // Low byte first: a size of 0x0102 is stored as 02 01 and six zeros.
    for (int i = 0; i < 8; ++i) header[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    if (uint32_t rc = cb(header, key, kRawHeaderSize)) return rc;
    std::vector<uint8_t> buf(kPiece);
    uint64_t off = 0;
    while (off < size) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, size - off));
      // Reading at explicit offsets leaves the descriptor's position alone, so another export on
      // this context starts at the beginning again.
      ssize_t n = ::pread(c->fd, buf.data(), want, static_cast<off_t>(off));
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastCode();
      }
      if (n == 0) return winerror::kHandleEof;  // the file shrank while it was exported
      if (uint32_t rc = cb(buf.data(), key, static_cast<uint32_t>(n))) return rc;
      off += static_cast<uint64_t>(n);
    }
    return 0;
  }

  // Pieces may be cut anywhere, even inside the header. With pieces of 10 and 20 bytes, the first
  // fills 10 header bytes; the second gives the missing 6 and then 14 bytes of content.
  uint32_t WriteEncryptedFileRaw(ImportCallback cb, void* key, void* context) override {
    auto* c = static_cast<Context*>(context);
    if (!c || !(c->flags & kCreateForImport)) return winerror::kInvalidParameter;
    std::vector<uint8_t> buf(kPiece);
    uint8_t header[kRawHeaderSize];
    size_t headerHave = 0;
    uint64_t declared = 0, written = 0;
    for (;;) {
      // len goes in as the room in buf and comes back as the bytes supplied; 0 ends the stream.
      uint32_t len = static_cast<uint32_t>(buf.size());
      if (uint32_t rc = cb(buf.data(), key, &len)) return rc;
      if (len == 0) break;
      // A larger count would make the copies below read past the end of buf.
      if (len > buf.size()) return winerror::kInvalidParameter;
      size_t at = 0;
      if (headerHave < kRawHeaderSize) {
        size_t take = std::min<size_t>(kRawHeaderSize - headerHave, len);
        std::memcpy(header + headerHave, buf.data(), take);
        headerHave += take;
        at = take;
        if (headerHave == kRawHeaderSize) {
          if (std::memcmp(header, kRawMagic.data(), 8) != 0) return winerror::kInvalidData;
          for (int i = 0; i < 8; ++i) declared |= static_cast<uint64_t>(header[8 + i]) << (8 * i);
        }
      }
      size_t rest = len - at;
      if (rest == 0) continue;
      // rest is above 0 only once the header is complete, so declared is set by now. Surplus
      // content is refused before any of this piece is written.
      if (written + rest > declared) return winerror::kInvalidData;
      size_t done = 0;
      while (done < rest) {
        ssize_t n = ::pwrite(c->fd, buf.data() + at + done, rest - done, static_cast<off_t>(written + done));
        if (n < 0) {
          if (errno == EINTR) continue;
          return LastCode();
        }
        // pwrite may take only part of the piece; the loop goes on from there.
        done += static_cast<size_t>(n);
      }
      written += rest;
    }
    // Catches a stream that ended early, including an empty one, which has no header.
    if (headerHave < kRawHeaderSize || written != declared) return winerror::kInvalidData;
    // Comes last, so the marker is set only once the whole content has been written and its length
    // matched.
    if (::fsetxattr(c->fd, kMarkerAttribute, "1", 1, 0) != 0) return LastCode();
    return 0;
  }

  void CloseEncryptedFileRaw(void* context) override {
    auto* c = static_cast<Context*>(context);
    if (!c) return;
    ::close(c->fd);
    delete c;
  }
};

}  // namespace

EfsApi& PlatformEfsApi() {
  static LinuxEfsApi api;
  return api;
}

}  // namespace lib::winefs::raw
