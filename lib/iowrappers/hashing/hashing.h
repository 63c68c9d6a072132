// Streams that compute a digest of the bytes passing through them: packs, files and
// streamed blobs are named by the SHA-256 of bytes the repository writes or reads once.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::iowrappers::hashing {

// An incremental hash function.
class Hash {
 public:
  virtual ~Hash() = default;
  virtual void Write(std::span<const uint8_t> p) = 0;
  // prefix with the digest of everything written so far appended; the state is kept,
  // so writing may continue.
  virtual std::vector<uint8_t> Sum(std::vector<uint8_t> prefix) const = 0;
  virtual size_t Size() const = 0;
};

std::unique_ptr<Hash> NewSha256();

// Passes every byte to the destination, then to the hash. Borrows the destination.
class Writer final : public lib::io::Writer {
 public:
  Writer(lib::io::Writer& dst, std::unique_ptr<Hash> h) : dst_(dst), h_(std::move(h)) {}
  // Bytes that the destination refuses (an error, or a short count) never reach the
  // hash.
  Result<size_t> Write(std::span<const uint8_t> p) override;
  std::vector<uint8_t> Sum(std::vector<uint8_t> prefix = {}) const { return h_->Sum(std::move(prefix)); }

 private:
  lib::io::Writer& dst_;
  std::unique_ptr<Hash> h_;
};

inline std::unique_ptr<Writer> NewWriter(lib::io::Writer& dst, std::unique_ptr<Hash> h) {
  return std::make_unique<Writer>(dst, std::move(h));
}

// Passes every byte it reads (also those read together with an error) to the hash.
// Borrows the underlying reader.
class Reader final : public lib::io::Reader {
 public:
  Reader(lib::io::Reader& src, std::unique_ptr<Hash> h) : src_(src), h_(std::move(h)) {}
  Result<size_t> Read(std::span<uint8_t> p) override;
  std::vector<uint8_t> Sum(std::vector<uint8_t> prefix = {}) const { return h_->Sum(std::move(prefix)); }

 private:
  lib::io::Reader& src_;
  std::unique_ptr<Hash> h_;
};

}  // namespace lib::iowrappers::hashing
