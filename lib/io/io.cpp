/*
 * Moves bytes between readers and writers, and supplies wrappers that limit, join, duplicate or
 * window a stream, a reader over memory and a blocking pipe. The copying helpers loop over Read
 * and tell a normal end from a failure by comparing the error with Eof(). Wrappers forward to
 * streams they borrow and keep only their own counters. The two pipe ends share one PipeState,
 * through which a writer lends its buffer to readers until they have drained it.
 */
#include "lib/io/io.h"

#include <algorithm>
#include <cstring>

#include "lib/sync/thread_safety.h"

namespace lib::io {

// The static is built on the first call and the same object is returned from then on, so an error
// can be compared with Eof() wherever it arrives.
const Error& Eof() {
  static const Error e = lib::errors::New("EOF");
  return e;
}
const Error& ErrUnexpectedEof() {
  static const Error e = lib::errors::New("unexpected EOF");
  return e;
}
const Error& ErrShortWrite() {
  static const Error e = lib::errors::New("short write");
  return e;
}
const Error& ErrWhence() {
  static const Error e = lib::errors::New("Seek: invalid whence");
  return e;
}
const Error& ErrNegativeOffset() {
  static const Error e = lib::errors::New("Seek: negative position");
  return e;
}

// An empty p returns 0 without touching r. Errors other than Eof() pass through unchanged, and the
// count of bytes already placed is not reported with them.
Result<size_t> ReadFull(Reader& r, std::span<uint8_t> p) {
  size_t n = 0;
  while (n < p.size()) {
    auto got = r.Read(p.subspan(n));
    if (!got) {
      if (got.error() == Eof()) return Fail(n == 0 ? Eof() : ErrUnexpectedEof());
      return Fail(got.error());
    }
    n += *got;
  }
  return n;
}

Result<std::vector<uint8_t>> ReadAll(Reader& r) {
  std::vector<uint8_t> out;
  size_t n = 0;
  out.resize(512);
  for (;;) {
    // Growing first keeps the span non-empty, as a read into no space could return 0 without
    // progress. For 5000 bytes the size goes 512, 1024, 2048, 4096, 8192 and is cut to 5000 at the
    // end.
    if (n == out.size()) out.resize(out.size() * 2);
    auto got = r.Read(std::span<uint8_t>(out).subspan(n));
    if (!got) {
      if (got.error() == Eof()) break;
      return Fail(got.error());
    }
    n += *got;
  }
  out.resize(n);
  return out;
}

Result<std::string> ReadAllString(Reader& r) {
  auto b = ReadAll(r);
  if (!b) return Fail(b.error());
  return std::string(b->begin(), b->end());
}

namespace {
// A negative limit means copy to the end. With a limit, the loop runs only while bytes are still
// owed, so Eof() inside it means the source was too short; earlier chunks are already in dst by
// then.
Result<int64_t> CopyImpl(Writer& dst, Reader& src, int64_t limit) {
  std::vector<uint8_t> buf(32 * 1024);
  int64_t total = 0;
  while (limit < 0 || total < limit) {
    size_t want = buf.size();
    if (limit >= 0) want = static_cast<size_t>(std::min<int64_t>(want, limit - total));
    auto got = src.Read(std::span<uint8_t>(buf.data(), want));
    if (!got) {
      if (got.error() == Eof()) {
        if (limit >= 0) return Fail(ErrUnexpectedEof());
        return total;
      }
      return Fail(got.error());
    }
    if (auto e = WriteAll(dst, std::span<const uint8_t>(buf.data(), *got))) return Fail(e);
    total += static_cast<int64_t>(*got);
  }
  return total;
}
}  // namespace

Result<int64_t> Copy(Writer& dst, Reader& src) { return CopyImpl(dst, src, -1); }
// A negative n is raised to 0, since CopyImpl would take it as no limit.
Result<int64_t> CopyN(Writer& dst, Reader& src, int64_t n) { return CopyImpl(dst, src, std::max<int64_t>(n, 0)); }

Error WriteAll(Writer& w, std::span<const uint8_t> p) {
  if (p.empty()) return {};
  auto n = w.Write(p);
  if (!n) return n.error();
  if (*n != p.size()) return ErrShortWrite();
  return {};
}

Error WriteString(Writer& w, std::string_view s) { return WriteAll(w, AsBytes(s)); }

Result<size_t> LimitedReader::Read(std::span<uint8_t> p) {
  if (n_ <= 0) return Fail(Eof());
  if (static_cast<int64_t>(p.size()) > n_) p = p.first(static_cast<size_t>(n_));
  auto got = r_.Read(p);
  // Charges what arrived rather than what was asked for, so short reads do not use up the limit
  // early.
  if (got) n_ -= static_cast<int64_t>(*got);
  return got;
}

BytesReader::BytesReader(std::vector<uint8_t> owned) {
  auto v = std::make_shared<const std::vector<uint8_t>>(std::move(owned));
  data_ = std::span<const uint8_t>(v->data(), v->size());
  keep_ = std::move(v);
}

// A short string can store its characters inside the string object, so the view must be taken from
// the shared copy, after the move. keep_ then owns that copy through a type-erased pointer.
BytesReader::BytesReader(std::string owned) {
  auto v = std::make_shared<const std::string>(std::move(owned));
  data_ = AsBytes(*v);
  keep_ = std::move(v);
}

int64_t BytesReader::Len() const { return pos_ >= Size() ? 0 : Size() - pos_; }

Result<size_t> BytesReader::Read(std::span<uint8_t> p) {
  prevRune_ = -1;
  if (pos_ >= Size()) return Fail(Eof());
  size_t n = std::min<size_t>(p.size(), static_cast<size_t>(Size() - pos_));
  if (n) std::memcpy(p.data(), data_.data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return n;
}

Result<size_t> BytesReader::ReadAt(std::span<uint8_t> p, int64_t off) {
  if (off < 0) return Fail(lib::errors::New("BytesReader.ReadAt: negative offset"));
  if (off >= Size()) return Fail(Eof());
  size_t n = std::min<size_t>(p.size(), static_cast<size_t>(Size() - off));
  if (n) std::memcpy(p.data(), data_.data() + off, n);
  return n;
}

// A target past the end is accepted, and later reads there give Eof(). A rejected Seek leaves pos_
// alone but has already cleared prevRune_, so UnreadRune fails after it too.
Result<int64_t> BytesReader::Seek(int64_t offset, Whence whence) {
  prevRune_ = -1;
  int64_t abs;
  switch (whence) {
    case Whence::Start: abs = offset; break;
    case Whence::Current: abs = pos_ + offset; break;
    case Whence::End: abs = Size() + offset; break;
    default: return Fail(ErrWhence());
  }
  if (abs < 0) return Fail(ErrNegativeOffset());
  pos_ = abs;
  return abs;
}

Result<uint8_t> BytesReader::ReadByte() {
  prevRune_ = -1;
  if (pos_ >= Size()) return Fail(Eof());
  return data_[pos_++];
}

Error BytesReader::UnreadByte() {
  if (pos_ <= 0) return lib::errors::New("BytesReader.UnreadByte: at beginning of slice");
  prevRune_ = -1;
  pos_--;
  return {};
}

// The lead byte gives the length and the top bits; each continuation byte adds six more. C3 A9 has
// length 2 and starts as 0x03, then (0x03 << 6) | 0x29 = 0xE9.
Result<BytesReader::Rune> BytesReader::ReadRune() {
  if (pos_ >= Size()) {
    prevRune_ = -1;
    return Fail(Eof());
  }
  prevRune_ = pos_;
  uint8_t c = data_[pos_];
  if (c < 0x80) {
    pos_++;
    return Rune{c, 1};
  }
  size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  bool ok = len > 0 && pos_ + static_cast<int64_t>(len) <= Size();
  for (size_t k = 1; ok && k < len; k++) {
    uint8_t cc = data_[pos_ + k];
    if ((cc & 0xC0) != 0x80) ok = false;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above 0x10FFFF. C0 80 would decode to 0, which
  // fits in one byte, so it fails the len == 2 test.
  if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
             (cp >= 0xD800 && cp <= 0xDFFF)))
    ok = false;
  if (!ok) {
    // Skipping a single byte lets the next call start at the following one, so a valid character
    // after a bad byte is not swallowed.
    pos_++;
    return Rune{0xFFFD, 1};
  }
  pos_ += static_cast<int64_t>(len);
  return Rune{cp, len};
}

Error BytesReader::UnreadRune() {
  if (pos_ <= 0) return lib::errors::New("BytesReader.UnreadRune: at beginning of slice");
  if (prevRune_ < 0) return lib::errors::New("BytesReader.UnreadRune: previous operation was not ReadRune");
  pos_ = prevRune_;
  prevRune_ = -1;
  return {};
}

Result<int64_t> BytesReader::WriteTo(Writer& w) {
  prevRune_ = -1;
  if (pos_ >= Size()) return int64_t{0};
  auto rest = data_.subspan(static_cast<size_t>(pos_));
  auto n = w.Write(rest);
  if (!n) return Fail(n.error());
  // Advances by what w took even when that is short, so a later call resumes after those bytes.
  pos_ += static_cast<int64_t>(*n);
  if (*n != rest.size()) return Fail(ErrShortWrite());
  return static_cast<int64_t>(*n);
}

void BytesReader::Reset(std::span<const uint8_t> data, std::shared_ptr<const void> keepAlive) {
  data_ = data;
  keep_ = std::move(keepAlive);
  pos_ = 0;
  prevRune_ = -1;
}

Result<size_t> BufferWriter::Write(std::span<const uint8_t> p) {
  buf_.append(AsText(p));
  return p.size();
}

namespace {
class DiscardWriter final : public Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override { return p.size(); }
};
}  // namespace

Writer& Discard() {
  static DiscardWriter d;
  return d;
}

// i_ moves on only at Eof(). Another error leaves it in place, so the next call asks the same
// reader again.
Result<size_t> MultiReader::Read(std::span<uint8_t> p) {
  while (i_ < rs_.size()) {
    auto n = rs_[i_]->Read(p);
    if (n) {
      if (*n > 0 || p.empty()) return n;
      continue;  // a reader that gives nothing is asked again
    }
    if (n.error() != Eof()) return n;
    i_++;
  }
  return Fail(Eof());
}

Result<size_t> TeeReader::Read(std::span<uint8_t> p) {
  auto n = r_.Read(p);
  if (n && *n > 0) {
    if (auto e = WriteAll(w_, p.first(*n))) return Fail(e);
  }
  return n;
}

Result<size_t> SectionReader::Read(std::span<uint8_t> p) {
  if (off_ >= limit_) return Fail(Eof());
  if (static_cast<int64_t>(p.size()) > limit_ - off_) p = p.first(static_cast<size_t>(limit_ - off_));
  auto n = r_.ReadAt(p, off_);
  if (n) off_ += static_cast<int64_t>(*n);
  return n;
}

// off counts from the section's start and is checked before base_ is added. With 5 bytes from
// offset 2, off 3 becomes 5 against a limit_ of 7, leaving at most 2 bytes.
Result<size_t> SectionReader::ReadAt(std::span<uint8_t> p, int64_t off) {
  if (off < 0 || off >= Size()) return Fail(Eof());
  off += base_;
  if (static_cast<int64_t>(p.size()) > limit_ - off) p = p.first(static_cast<size_t>(limit_ - off));
  return r_.ReadAt(p, off);
}

Result<int64_t> SectionReader::Seek(int64_t offset, Whence whence) {
  int64_t abs;
  switch (whence) {
    case Whence::Start: abs = base_ + offset; break;
    case Whence::Current: abs = off_ + offset; break;
    case Whence::End: abs = limit_ + offset; break;
    default: return Fail(ErrWhence());
  }
  if (abs < base_) return Fail(ErrNegativeOffset());
  off_ = abs;
  return abs - base_;
}

const Error& ErrClosedPipe() {
  static const Error e = lib::errors::New("io: read/write on closed pipe");
  return e;
}

// pending views the buffer of the write in progress. Write takes wr before mu and holds it until
// it returns, so two writes cannot overwrite each other's view. Both ends wait on the same cv,
// hence notify_all.
struct PipeState {
  lib::sync::Mutex wr;  // one write at a time
  lib::sync::Mutex mu;
  std::condition_variable cv;
  std::span<const uint8_t> pending GUARDED_BY(mu);
  bool rclosed GUARDED_BY(mu) = false;
  bool wclosed GUARDED_BY(mu) = false;
  Error rerr GUARDED_BY(mu);
  Error werr GUARDED_BY(mu);
};

Result<size_t> PipeReader::Read(std::span<uint8_t> p) {
  lib::sync::MutexLock l(s_->mu);
  while (!(!s_->pending.empty() || s_->wclosed || s_->rclosed)) l.Wait(s_->cv);
  if (s_->rclosed) return Fail(ErrClosedPipe());
  // Pending bytes are served before wclosed is considered. A read smaller than the write takes a
  // prefix, and the writer goes on waiting for the rest.
  if (!s_->pending.empty()) {
    size_t n = std::min(p.size(), s_->pending.size());
    if (n) std::memcpy(p.data(), s_->pending.data(), n);
    s_->pending = s_->pending.subspan(n);
    s_->cv.notify_all();
    return n;
  }
  return Fail(s_->werr ? s_->werr : Eof());
}

Error PipeReader::CloseWithError(Error err) {
  lib::sync::MutexLock l(s_->mu);
  if (!s_->rclosed) {
    s_->rclosed = true;
    // Kept non-null so that Write can return it as an error; a second close does not replace it.
    s_->rerr = err ? err : ErrClosedPipe();
  }
  s_->cv.notify_all();
  return {};
}

Result<size_t> PipeWriter::Write(std::span<const uint8_t> p) {
  lib::sync::MutexLock w(s_->wr);
  lib::sync::MutexLock l(s_->mu);
  if (s_->wclosed) return Fail(ErrClosedPipe());
  if (s_->rclosed) return Fail(s_->rerr);
  s_->pending = p;
  s_->cv.notify_all();
  while (!(s_->pending.empty() || s_->rclosed || s_->wclosed)) l.Wait(s_->cv);
  bool taken = s_->pending.empty();
  // The bytes belong to the caller, so the view must be gone before Write returns. taken is
  // computed first, because clearing would make an unfinished write look complete.
  s_->pending = {};
  if (taken) return p.size();
  return Fail(s_->rclosed ? s_->rerr : ErrClosedPipe());
}

Error PipeWriter::CloseWithError(Error err) {
  lib::sync::MutexLock l(s_->mu);
  if (!s_->wclosed) {
    s_->wclosed = true;
    s_->werr = err;
  }
  s_->cv.notify_all();
  return {};
}

PipeEnds Pipe() {
  auto s = std::make_shared<PipeState>();
  return {std::make_unique<PipeReader>(s), std::make_unique<PipeWriter>(s)};
}

}  // namespace lib::io
