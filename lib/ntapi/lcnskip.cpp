/*
 * Reads a device while leaving out clusters that need not be read, giving zeros in their place.
 * LCNSkipReader splits each request into runs of clusters that are read or skipped alike, and asks
 * its sources about each cluster. LCNSkipUnusedSpace is such a source: it answers from the
 * volume's bitmap, of which it keeps one piece at a time. The output has the same length and
 * offsets as the device, so skipped and unreadable ranges do not shift what follows.
 */
#include "lib/ntapi/lcnskip.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/winerror/winerror.h"

namespace lib::ntapi {
namespace {

// Where warnings go when the reader has no writer of its own. Partial writes are carried on and
// interrupted ones retried.
class StderrWriter final : public io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override {
    size_t done = 0;
    while (done < p.size()) {
      ssize_t n = ::write(2, p.data() + done, p.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(errors::FromErrno(errno));
      done += static_cast<size_t>(n);
    }
    return done;
  }
};

// Data that the device cannot read: ERROR_CRC, or EIO where Linux serves the device.
bool IsUnreadable(const Error& err) {
  return errors::Is(err, winerror::Errno(winerror::kCrc)) || errors::Is(err, errors::FromErrno(EIO));
}

}  // namespace

const Error& ErrNoProgress() {
  static const Error e = errors::New("multiple Read calls return no data or error");
  return e;
}

// ---- The free-space source ----

Result<std::shared_ptr<LCNSkipUnusedSpace>> NewLCNSkipUnusedSpace(std::shared_ptr<fs::File> volume, NtApi& api) {
  // The first piece is fetched here, so a volume whose bitmap cannot be read fails at once and not
  // in the middle of reading.
  auto first = GetVolumeBitmap(*volume, 0, api);
  if (!first) return Fail(errors::Wrap(first.error(), "GetVolumeBitmap"));
  return std::shared_ptr<LCNSkipUnusedSpace>(new LCNSkipUnusedSpace(std::move(volume), api, std::move(*first)));
}

// Answers from the piece in hand, or gives nothing if the cluster lies outside it. With a piece
// starting at 1000, cluster 1010 is bit 2 of byte 1; a set bit means used, so the answer is the
// reverse.
std::optional<bool> LCNSkipUnusedSpace::FromPiece(int64_t lcn) const {
  const auto& b = lastBitmap_;
  int64_t bits = static_cast<int64_t>(b.Buffer.size()) * 8;
  if (lcn < b.StartingLcn || lcn >= b.StartingLcn + bits) return std::nullopt;
  int64_t i = lcn - b.StartingLcn;
  bool used = (b.Buffer[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
  return !used;
}

Result<bool> LCNSkipUnusedSpace::ShouldZeroOutLCN(int64_t lcn) {
  if (auto a = FromPiece(lcn)) return *a;
  // Beyond the end of the volume as the last piece gave it: read, never skip. (Asking
  // the system would give ERROR_INVALID_PARAMETER for each such cluster.)
  if (lastBitmap_.LcnsRemainingAfterward > 0 && lcn >= lastBitmap_.StartingLcn + lastBitmap_.LcnsRemainingAfterward) {
    return false;
  }
  auto piece = GetVolumeBitmap(*fh_, lcn, api_);
  if (!piece) {
    // Beyond the volume: read, never skip.
    if (winerror::CodeOf(piece.error()) == winerror::kInvalidParameter) return false;
    return Fail(errors::Wrap(piece.error(), "GetVolumeBitmap"));
  }
  // The new piece replaces the old one. Reading forwards thus costs one request per piece, while
  // jumping back and forth fetches pieces again.
  lastBitmap_ = std::move(*piece);
  if (auto a = FromPiece(lcn)) return *a;
  return Fail(errors::Errorf("LCN %d not present in volume bitmap", lcn));
}

// ---- The reader ----

Result<std::shared_ptr<io::Reader>> NewLCNSkipReader(std::shared_ptr<io::ReadSeeker> device, int64_t clusterSize,
                                                     int64_t offset,
                                                     std::vector<std::shared_ptr<LCNSkipDataSource>> sources) {
  // With nothing to skip, the device itself is returned and clusterSize and offset play no part.
  if (sources.empty()) return std::shared_ptr<io::Reader>(device);
  if (clusterSize <= 0) return Fail(errors::Errorf("bad cluster size %d", clusterSize));
  auto here = device->Seek(0, io::Whence::Current);
  if (!here) return Fail(here.error());
  std::shared_ptr<LCNSkipReader> r(new LCNSkipReader());
  r->fh_ = std::move(device);
  r->clusterSize_ = clusterSize;
  r->pos_ = *here;
  // Cluster 0 lies offset bytes after the device's present position. From position 0 with offset
  // 1048576 and clusters of 4096, byte 1056768 belongs to cluster 2.
  r->lcnBase_ = offset + *here;
  r->skipSources_ = std::move(sources);
  return std::shared_ptr<io::Reader>(r);
}

Result<bool> LCNSkipReader::shouldZeroOutLCN(int64_t lcn) {
  // Remembers the last cluster asked about. This helps with reads smaller than a cluster, and with
  // the cluster that ended one run and starts the next.
  if (cacheKnownLcnZeroCheck_ && cacheKnownLcnZeroCheck_->first == lcn) return cacheKnownLcnZeroCheck_->second;
  bool answer = false;
  for (auto& s : skipSources_) {
    auto a = s->ShouldZeroOutLCN(lcn);
    if (!a) return a;
    // One yes is enough to skip, yet the remaining sources are still asked, so an error from a
    // later one is not hidden.
    if (*a) answer = true;
  }
  cacheKnownLcnZeroCheck_ = {lcn, answer};
  return answer;
}

Result<size_t> LCNSkipReader::Read(std::span<uint8_t> p) {
  static StderrWriter stderrWriter;
  io::Writer& warn = warn_ ? *warn_ : stderrWriter;
  size_t filled = 0;
  // An error after some bytes comes with the next call, as every reader here does it.
  auto finish = [&](Error err) -> Result<size_t> {
    if (filled > 0) return filled;
    return Fail(std::move(err));
  };
  while (filled < p.size()) {
    const int64_t room = static_cast<int64_t>(p.size() - filled);
    int64_t run;
    bool zero;
    if (pos_ < lcnBase_) {
      // Bytes before cluster 0 belong to no cluster and are read without asking the sources.
      run = lcnBase_ - pos_;
      zero = false;
    } else {
      int64_t rel = pos_ - lcnBase_;
      int64_t lcn = rel / clusterSize_;
      auto a = shouldZeroOutLCN(lcn);
      if (!a) return finish(a.error());
      zero = *a;
      // Neighbours with the same answer are joined to save calls. With clusters of 4096, 6144
      // bytes past cluster 0 and room for 10000, the run begins with the 2048 bytes left of
      // cluster 1 and grows to 6144 and then 10240, of which 10000 are used.
      run = clusterSize_ - rel % clusterSize_;
      for (int64_t next = lcn + 1; run < room; ++next) {
        auto b = shouldZeroOutLCN(next);
        if (!b) return finish(b.error());
        if (*b != zero) break;
        run += clusterSize_;
      }
    }
    const int64_t n = std::min(run, room);
    uint8_t* at = p.data() + filled;
    if (zero) {
      auto s = fh_->Seek(n, io::Whence::Current);
      if (!s) {
        // If the device still stands at pos_, the seek's error is passed on as it is. Otherwise
        // pos_ no longer tells where the device is, and the error says so.
        auto where = fh_->Seek(0, io::Whence::Current);
        if (where && *where == pos_) return finish(s.error());
        return finish(errors::Errorf("Unrecoverable seek: %s", s.error().Text()));
      }
      pos_ += n;
      std::memset(at, 0, static_cast<size_t>(n));
      filled += static_cast<size_t>(n);
      continue;
    }
    auto got = fh_->Read(std::span<uint8_t>(at, static_cast<size_t>(n)));
    if (!got) {
      // The whole of n is given up as zeros, not just the bad sector, so a larger p loses more
      // around one bad spot. The seek below starts from the device's own position, so it relies on
      // the failed read not having moved it.
      if (IsUnreadable(got.error())) {
        io::WriteString(warn, lib::fmt::Sprintf(
                                  "WARNING: %s occurred inside byte range %d - %d. Skipping this range, some files "
                                  "may be unrecoverable\n",
                                  got.error().Text(), pos_, pos_ + n))
            .Ignore();
        std::memset(at, 0, static_cast<size_t>(n));
        auto s = fh_->Seek(n, io::Whence::Current);
        if (!s) return finish(s.error());
        pos_ += n;
        filled += static_cast<size_t>(n);
        continue;
      }
      return finish(got.error());
    }
    // Without this, a device that keeps returning 0 bytes and no error would hold the loop for
    // ever. A short read that did bring bytes just goes round again.
    if (*got == 0) return finish(ErrNoProgress());
    pos_ += static_cast<int64_t>(*got);
    filled += *got;
  }
  return filled;
}

}  // namespace lib::ntapi
