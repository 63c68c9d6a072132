/*
 * Wraps bytes in memory, a one-pass reader, a seekable stream or an open file as a QuantumBuffer.
 * The factories below choose the implementation and settle the length before the buffer is handed
 * out. The sources differ in what a second read gives: memory yields a fresh reader each time,
 * while the others share one stream and its position.
 */
#include "lib/quantumbuffer/quantumbuffer.h"

namespace lib::quantumbuffer {
namespace {

// Each reader is given keep_ along with the span, so it holds the bytes itself and does not depend
// on this buffer. With an empty keep_ the caller must keep the bytes alive for the readers too.
class SliceBackedQB final : public QuantumBuffer {
 public:
  SliceBackedQB(std::span<const uint8_t> b, std::shared_ptr<const void> keep) : b_(b), keep_(std::move(keep)) {}
  Result<std::shared_ptr<ReadSeekerAt>> GetBuffered() override { return NewReader(); }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override { return NewReader(); }
  Length Len() const override { return {static_cast<int64_t>(b_.size()), true}; }

 private:
  std::shared_ptr<lib::io::BytesReader> NewReader() const { return std::make_shared<lib::io::BytesReader>(b_, keep_); }
  std::span<const uint8_t> b_;
  std::shared_ptr<const void> keep_;
};

// Both getters draw on the same r_, so whatever was read through GetUnbuffered is missing from a
// later GetBuffered.
class ReaderBackedQB final : public QuantumBuffer {
 public:
  explicit ReaderBackedQB(std::shared_ptr<lib::io::Reader> r) : r_(std::move(r)) {}
  Result<std::shared_ptr<ReadSeekerAt>> GetBuffered() override {
    auto all = lib::io::ReadAll(*r_);
    if (!all) return Fail(lib::errors::Make<BufferPreparationError>(all.error()));
    return std::shared_ptr<ReadSeekerAt>(std::make_shared<lib::io::BytesReader>(std::move(*all)));
  }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override { return r_; }
  Length Len() const override { return {-1, false}; }

 private:
  std::shared_ptr<lib::io::Reader> r_;
};

class ReadSeekerAtBackedQB final : public QuantumBuffer {
 public:
  ReadSeekerAtBackedQB(std::shared_ptr<ReadSeekerAt> rsa, int64_t length) : rsa_(std::move(rsa)), length_(length) {}
  Result<std::shared_ptr<ReadSeekerAt>> GetBuffered() override { return rsa_; }
  std::shared_ptr<lib::io::Reader> GetUnbuffered() override { return rsa_; }
  Length Len() const override { return {length_, true}; }

 private:
  std::shared_ptr<ReadSeekerAt> rsa_;
  int64_t length_;
};

}  // namespace

std::unique_ptr<QuantumBuffer> FromSpan(std::span<const uint8_t> bytes, std::shared_ptr<const void> keepAlive) {
  return std::make_unique<SliceBackedQB>(bytes, std::move(keepAlive));
}

std::unique_ptr<QuantumBuffer> FromBytes(std::vector<uint8_t> bytes) {
  auto v = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  // The span is taken from the vector in its final place and before v is moved from; moving the
  // shared pointer leaves the bytes where they are.
  std::span<const uint8_t> s(v->data(), v->size());
  return FromSpan(s, std::move(v));
}

std::unique_ptr<QuantumBuffer> FromString(std::string bytes) {
  // The string moves into shared storage before its bytes are viewed, because a short string keeps
  // its characters inside the object and a view of the parameter would dangle.
  auto v = std::make_shared<const std::string>(std::move(bytes));
  auto s = lib::io::AsBytes(*v);
  return FromSpan(s, std::move(v));
}

std::unique_ptr<QuantumBuffer> FromReader(std::shared_ptr<lib::io::Reader> r) {
  return std::make_unique<ReaderBackedQB>(std::move(r));
}

Result<std::unique_ptr<QuantumBuffer>> FromReadSeekerAt(std::shared_ptr<ReadSeekerAt> rsa) {
  // The offset that the seek to the end returns is the length; a failure of either seek means no
  // buffer is made.
  auto end = rsa->Seek(0, lib::io::Whence::End);
  if (!end) return Fail(end.error());
  auto start = rsa->Seek(0, lib::io::Whence::Start);
  if (!start) return Fail(start.error());
  return std::unique_ptr<QuantumBuffer>(std::make_unique<ReadSeekerAtBackedQB>(std::move(rsa), *end));
}

std::unique_ptr<FileBackedQBKnownLen> FromFile_KnownLength(ReadSeekerAt& file, int64_t length, OnDiskFile disk) {
  (void)file.Seek(0, lib::io::Whence::Start);
  return std::make_unique<FileBackedQBKnownLen>(file, length, std::move(disk));
}

}  // namespace lib::quantumbuffer
