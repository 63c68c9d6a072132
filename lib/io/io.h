// Byte streams: the small interfaces that every stream of the system implements, and a
// few helpers over them.
//
// Rules that every implementation keeps:
// - Read fills at most p.size() bytes and returns how many it placed, at least 1 when
//   p is not empty. The end of the stream is the error Eof(), returned with no bytes.
//   A reader that meets an error after some bytes returns those bytes first and the
//   error on the next call.
// - Write writes all of p or fails; on success the count is p.size().
// - ReadAt fills p from offset off without touching any stream position. It returns
//   p.size(), or fewer when the data ends inside p, or Eof() when there is nothing at
//   off (off at or past the end).
// - Seek returns the new offset from the start; a negative result position is an
//   error.
// - A stream is used by one task at a time unless its type says otherwise.
// Ownership: a stream that is handed over is a std::unique_ptr; one that is only used
// for the call is a reference.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::io {

using lib::Error;
using lib::Result;

// "EOF": the end of a stream; compared by identity.
const Error& Eof();
// "unexpected EOF": a stream ended inside a record of known length.
const Error& ErrUnexpectedEof();
// "short write": a writer accepted fewer bytes than it was given.
const Error& ErrShortWrite();
// "Seek: invalid whence" / "Seek: negative position".
const Error& ErrWhence();
const Error& ErrNegativeOffset();

enum class Whence { Start = 0, Current = 1, End = 2 };

class Reader {
 public:
  virtual ~Reader() = default;
  virtual Result<size_t> Read(std::span<uint8_t> p) = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual Result<size_t> Write(std::span<const uint8_t> p) = 0;
};

class ReaderAt {
 public:
  virtual ~ReaderAt() = default;
  virtual Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) = 0;
};

class Seeker {
 public:
  virtual ~Seeker() = default;
  virtual Result<int64_t> Seek(int64_t offset, Whence whence) = 0;
};

class Closer {
 public:
  virtual ~Closer() = default;
  virtual Error Close() = 0;
};

// Combinations. Virtual bases, so that one class can offer several of them.
class ReadCloser : public virtual Reader, public virtual Closer {};
class WriteCloser : public virtual Writer, public virtual Closer {};
class ReadSeeker : public virtual Reader, public virtual Seeker {};
class ReadWriter : public virtual Reader, public virtual Writer {};
class ReadSeekCloser : public virtual ReadSeeker, public virtual ReadCloser {};
class ReadSeekerAt : public virtual ReadSeeker, public virtual ReaderAt {};
class ReadWriteCloser : public virtual ReadWriter, public virtual ReadCloser, public virtual WriteCloser {};

// Views of text as bytes and back.
inline std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline std::span<uint8_t> AsWritableBytes(std::string& s) {
  return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}
inline std::string_view AsText(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Reads exactly p.size() bytes. Eof() when the stream ends before the first byte,
// ErrUnexpectedEof() when it ends later.
Result<size_t> ReadFull(Reader& r, std::span<uint8_t> p);
// Reads to the end of the stream; Eof() is not an error here.
Result<std::vector<uint8_t>> ReadAll(Reader& r);
Result<std::string> ReadAllString(Reader& r);
// Copies until the source ends; the count copied.
Result<int64_t> Copy(Writer& dst, Reader& src);
// Copies exactly n bytes; ErrUnexpectedEof() (wrapped by nothing) when the source
// ends first, after copying what there was.
Result<int64_t> CopyN(Writer& dst, Reader& src, int64_t n);
Error WriteString(Writer& w, std::string_view s);
Error WriteAll(Writer& w, std::span<const uint8_t> p);

// A reader that gives at most n bytes of r, then Eof(). It borrows r.
class LimitedReader final : public Reader {
 public:
  LimitedReader(Reader& r, int64_t n) : r_(r), n_(n) {}
  Result<size_t> Read(std::span<uint8_t> p) override;
  int64_t Remaining() const { return n_; }

 private:
  Reader& r_;
  int64_t n_;
};

// A reader over bytes in memory, with random access. It either owns its bytes or
// views bytes that a keep-alive pointer (or the caller) holds.
class BytesReader : public virtual ReadSeekerAt {
 public:
  BytesReader() = default;
  // Views data; keepAlive (if any) holds the memory for as long as the reader lives.
  explicit BytesReader(std::span<const uint8_t> data, std::shared_ptr<const void> keepAlive = {})
      : data_(data), keep_(std::move(keepAlive)) {}
  // Owns a copy (moved in).
  explicit BytesReader(std::vector<uint8_t> owned);
  explicit BytesReader(std::string owned);

  Result<size_t> Read(std::span<uint8_t> p) override;
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override;
  Result<int64_t> Seek(int64_t offset, Whence whence) override;

  // Unread bytes.
  int64_t Len() const;
  // The whole length, independent of the position.
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  Result<uint8_t> ReadByte();
  Error UnreadByte();
  // One UTF-8 character: the code point and its byte length. An invalid sequence
  // reads as U+FFFD of length 1.
  struct Rune {
    char32_t r;
    size_t size;
  };
  Result<Rune> ReadRune();
  Error UnreadRune();
  // Writes the unread bytes to w and moves to the end.
  Result<int64_t> WriteTo(Writer& w);
  // Views other bytes from position 0.
  void Reset(std::span<const uint8_t> data, std::shared_ptr<const void> keepAlive = {});

 private:
  std::span<const uint8_t> data_;
  std::shared_ptr<const void> keep_;
  int64_t pos_ = 0;
  int64_t prevRune_ = -1;
};

// A writer into memory.
class BufferWriter final : public Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override;
  const std::string& String() const { return buf_; }
  std::string Take() { return std::move(buf_); }
  size_t Size() const { return buf_.size(); }

 private:
  std::string buf_;
};

// A writer that accepts and drops everything.
Writer& Discard();

// A reader held with others, seen as one that a wrapper may own: reads go to it, and
// it lives as long as any holder.
class SharedReader final : public Reader {
 public:
  explicit SharedReader(std::shared_ptr<Reader> r) : r_(std::move(r)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return r_->Read(p); }

 private:
  std::shared_ptr<Reader> r_;
};

// The readers one after another, as one stream. It borrows them.
class MultiReader final : public Reader {
 public:
  explicit MultiReader(std::vector<Reader*> readers) : rs_(std::move(readers)) {}
  Result<size_t> Read(std::span<uint8_t> p) override;

 private:
  std::vector<Reader*> rs_;
  size_t i_ = 0;
};

// Reads from r and writes what it read to w before returning it; a failed write is
// the read's error. It borrows both.
class TeeReader final : public Reader {
 public:
  TeeReader(Reader& r, Writer& w) : r_(r), w_(w) {}
  Result<size_t> Read(std::span<uint8_t> p) override;

 private:
  Reader& r_;
  Writer& w_;
};

// The n bytes of r from offset off, as a stream of its own with random access. It
// borrows r, whose ReadAt must allow concurrent calls if sections are read at once.
class SectionReader final : public ReadSeekerAt {
 public:
  SectionReader(ReaderAt& r, int64_t off, int64_t n) : r_(r), base_(off), off_(off), limit_(off + n) {}
  Result<size_t> Read(std::span<uint8_t> p) override;
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override;
  Result<int64_t> Seek(int64_t offset, Whence whence) override;
  int64_t Size() const { return limit_ - base_; }

 private:
  ReaderAt& r_;
  int64_t base_, off_, limit_;
};

// "io: read/write on closed pipe"
const Error& ErrClosedPipe();

struct PipeState;

// The reading end of a synchronous in-memory pipe: each read takes bytes straight
// from a waiting write. Safe for use by several tasks at once.
class PipeReader final : public ReadCloser {
 public:
  explicit PipeReader(std::shared_ptr<PipeState> s) : s_(std::move(s)) {}
  Result<size_t> Read(std::span<uint8_t> p) override;
  Error Close() override { return CloseWithError({}); }
  // Later writes fail with err (ErrClosedPipe when null).
  Error CloseWithError(Error err);

 private:
  std::shared_ptr<PipeState> s_;
};

// The writing end: a write waits until readers have taken all of it or the reading
// end is closed.
class PipeWriter final : public WriteCloser {
 public:
  explicit PipeWriter(std::shared_ptr<PipeState> s) : s_(std::move(s)) {}
  Result<size_t> Write(std::span<const uint8_t> p) override;
  Error Close() override { return CloseWithError({}); }
  // Later reads fail with err (Eof() when null) once the pending bytes are taken.
  Error CloseWithError(Error err);

 private:
  std::shared_ptr<PipeState> s_;
};

struct PipeEnds {
  std::unique_ptr<PipeReader> reader;
  std::unique_ptr<PipeWriter> writer;
};
PipeEnds Pipe();

}  // namespace lib::io
