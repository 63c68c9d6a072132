// Bytes held whole in memory (a pack read in one piece) as a random-access reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "lib/io/io.h"

namespace engine1::repository {

class HeldBytesAt final : public lib::io::ReaderAt {
 public:
  explicit HeldBytesAt(const std::vector<uint8_t>& b) : b_(b) {}
  lib::Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override {
    if (off < 0 || static_cast<uint64_t>(off) >= b_.size()) return 0;
    size_t n = std::min(p.size(), b_.size() - static_cast<size_t>(off));
    std::copy_n(b_.begin() + off, n, p.begin());
    return n;
  }

 private:
  const std::vector<uint8_t>& b_;
};

}  // namespace engine1::repository
