// A body handed to a storage save: readable once as a plain stream, or as a seekable,
// randomly readable stream when the backend needs to read it more than once or at
// chosen offsets; its length may be known before reading.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::quantumbuffer {

using lib::Error;
using lib::Result;
using lib::io::ReadSeekerAt;

struct Length {
  int64_t n;   // -1 when not known
  bool known;
};

// A file on the local disk whose whole content is a buffer's bytes: a store on the
// same disk may take the file itself (a hard link) instead of copying the bytes.
struct OnDiskFile {
  std::string path;
  int fd = -1;  // open on path, for the sync that makes the taken file durable
};

class QuantumBuffer {
 public:
  virtual ~QuantumBuffer() = default;
  // The file that holds exactly this buffer's bytes, if any.
  virtual const OnDiskFile* OnDisk() const { return nullptr; }
  // A read-seeker over the whole body. Slice-backed buffers give a new, independent
  // reader at 0 on every call; read-seeker- and file-backed ones give their one
  // shared stream at its current position (seek to 0 to read again).
  virtual Result<std::shared_ptr<ReadSeekerAt>> GetBuffered() = 0;
  virtual std::shared_ptr<lib::io::Reader> GetUnbuffered() = 0;
  virtual Length Len() const = 0;
};

// "buffer preparation: %s"; unwraps to the read failure.
class BufferPreparationError final : public lib::errors::ErrorBase {
 public:
  explicit BufferPreparationError(Error e) : e_(std::move(e)) {}
  std::string Text() const override { return "buffer preparation: " + e_.Text(); }
  Error Unwrap() const override { return e_; }

 private:
  Error e_;
};

// Passes Read, ReadAt and Seek to rsa and has no close, so that a consumer that
// closes whatever can be closed leaves the file open. It borrows rsa.
class NonClosingReadSeekerAt final : public ReadSeekerAt {
 public:
  explicit NonClosingReadSeekerAt(ReadSeekerAt& rsa) : rsa_(rsa) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return rsa_.Read(p); }
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override { return rsa_.ReadAt(p, off); }
  Result<int64_t> Seek(int64_t offset, lib::io::Whence whence) override { return rsa_.Seek(offset, whence); }

 private:
  ReadSeekerAt& rsa_;
};

// Bytes in memory, taken over without copying; readable any number of times, by
// several readers at once.
std::unique_ptr<QuantumBuffer> FromBytes(std::vector<uint8_t> bytes);
std::unique_ptr<QuantumBuffer> FromString(std::string bytes);
// Bytes that keepAlive (or the caller, for as long as the buffer is used) holds.
std::unique_ptr<QuantumBuffer> FromSpan(std::span<const uint8_t> bytes, std::shared_ptr<const void> keepAlive = {});

// A reader good for one pass: GetBuffered reads it to its end into memory (a second
// GetBuffered gives an empty body); GetUnbuffered gives the reader itself.
std::unique_ptr<QuantumBuffer> FromReader(std::shared_ptr<lib::io::Reader> r);

// Learns the length by seeking to the end, then seeks back to 0.
Result<std::unique_ptr<QuantumBuffer>> FromReadSeekerAt(std::shared_ptr<ReadSeekerAt> rsa);

// A file-backed buffer; Close of it does nothing, the file stays open and belongs to
// whoever opened it, and must outlive the buffer.
class FileBackedQBKnownLen final : public QuantumBuffer {
 public:
  FileBackedQBKnownLen(ReadSeekerAt& file, int64_t knownLen, OnDiskFile disk = {})
      : f_(std::make_shared<NonClosingReadSeekerAt>(file)), knownLen_(knownLen), disk_(std::move(disk)) {}
  const OnDiskFile* OnDisk() const override { return disk_.fd >= 0 ? &disk_ : nullptr; }
  Result<std::shared_ptr<ReadSeekerAt>> GetBuffered() override { return f_; }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override { return f_; }
  Length Len() const override { return {knownLen_, true}; }
  Error Close() { return {}; }

 private:
  std::shared_ptr<NonClosingReadSeekerAt> f_;
  int64_t knownLen_;
  OnDiskFile disk_;
};

// Seeks the file to 0 (a failure of that seek is not reported); the length is taken
// as given. disk names the file when the caller vouches that it holds the buffer's
// bytes and nothing else.
std::unique_ptr<FileBackedQBKnownLen> FromFile_KnownLength(ReadSeekerAt& file, int64_t length, OnDiskFile disk = {});

}  // namespace lib::quantumbuffer
