// What every fuzz target shares: the entry point libFuzzer calls, a check that ends the
// run with the failed property, and a reader that splits one input into the parts a
// target feeds its parser.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Prints the broken property and aborts, which both libFuzzer and the replay report
// with the input that caused it.
[[noreturn]] void Broken(const char* file, int line, const char* what, const std::string& detail);

// The parts of one input, taken from its front.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : d_(data, size) {}
  bool Empty() const { return d_.empty(); }
  size_t Size() const { return d_.size(); }
  uint8_t Byte() {
    if (d_.empty()) return 0;
    uint8_t b = d_[0];
    d_ = d_.subspan(1);
    return b;
  }
  uint32_t U16() { return uint32_t{Byte()} | uint32_t{Byte()} << 8; }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{Byte()} << (8 * i);
    return v;
  }
  // Up to n bytes.
  std::string_view Take(size_t n) {
    n = std::min(n, d_.size());
    std::string_view s(reinterpret_cast<const char*>(d_.data()), n);
    d_ = d_.subspan(n);
    return s;
  }
  // The bytes up to the next NUL (dropped), or the rest.
  std::string_view Part() {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(d_.data(), 0, d_.size()));
    size_t n = end ? static_cast<size_t>(end - d_.data()) : d_.size();
    std::string_view s = Take(n);
    if (end) Byte();
    return s;
  }
  std::string_view Rest() { return Take(d_.size()); }

 private:
  std::span<const uint8_t> d_;
};

}  // namespace fuzz

#define FUZZ_CHECK(cond, detail)                                                      \
  do {                                                                                \
    if (!(cond)) ::fuzz::Broken(__FILE__, __LINE__, #cond, std::string(detail));      \
  } while (0)
