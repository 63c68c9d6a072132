// Little-endian fields of the Windows and on-disk records read and written here.
#pragma once

#include <cstdint>
#include <span>

namespace lib::ntapi::le {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more would reach the sign
  // bit of a promoted int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }
// The caller must leave four bytes from at: 0x1234 is stored as 34 12 00 00.
inline void Put32(std::span<uint8_t> out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Negative values come out as two's complement, so -1 fills eight bytes with FF.
inline void Put64(std::span<uint8_t> out, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

}  // namespace lib::ntapi::le
