// Content-defined chunking: file content is cut where a Rabin fingerprint of the
// 64 bytes before a position has its low 20 bits clear, so that an insertion moves only
// the boundaries near it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine1/chunker/polynomials.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace engine1::chunker {

constexpr uint64_t kMinSize = 512 * 1024;
constexpr uint64_t kMaxSize = 8 * 1024 * 1024;
constexpr size_t kWindowSize = 64;
constexpr size_t kReadBufferSize = 512 * 1024;
constexpr uint64_t kSplitMask = 0xFFFFF;

struct Chunk {
  uint64_t Start = 0;
  uint64_t Length = 0;
  uint64_t Cut = 0;
  std::vector<uint8_t> Data;
};

// The two lookup tables of one polynomial.
struct Tables {
  std::array<uint64_t, 256> out{};
  std::array<uint64_t, 256> mod{};
};

// The tables of pol, computed once per process; null when pol cannot serve as a
// fingerprint modulus (0, or a degree outside 8 to 56).
std::shared_ptr<const Tables> TablesFor(Pol pol);

class Chunker {
 public:
  // The reader is borrowed; it must outlive the chunker's use of it.
  Chunker(lib::io::Reader& rd, Pol pol);
  void Reset(lib::io::Reader& rd, Pol pol);

  // The next chunk, its bytes in buf (emptied first, grown when needed). At the end of
  // the input: lib::io::Eof(), unchanged.
  lib::Result<Chunk> Next(std::vector<uint8_t> buf);
  // The input has ended and its last chunk was handed out: Next can only give Eof(), so
  // a caller need not hand it a buffer.
  bool Ended() const { return closed_ && bpos_ >= bmax_; }

  uint64_t MinSize = kMinSize;
  uint64_t MaxSize = kMaxSize;

 private:
  void ResetChunk();
  void Slide(uint8_t b);
  // Slides buf_[a..e) into the fingerprint; the index of the byte after which the chunk
  // is cut, or e when there is no cut.
  size_t Scan(size_t a, size_t e);
  lib::Result<size_t> Fill();

  Pol pol_;
  int shift_ = 0;
  std::shared_ptr<const Tables> tables_;
  lib::io::Reader* rd_ = nullptr;
  bool closed_ = false;

  std::array<uint8_t, kWindowSize> window_{};
  size_t wpos_ = 0;
  std::vector<uint8_t> buf_;
  size_t bpos_ = 0;
  size_t bmax_ = 0;
  uint64_t start_ = 0;
  uint64_t count_ = 0;
  uint64_t pos_ = 0;
  uint64_t pre_ = 0;
  uint64_t digest_ = 0;
};

}  // namespace engine1::chunker
