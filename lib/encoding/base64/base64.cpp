/*
 * Encodes bytes as base64 text and decodes it again with two tables held by an Encoding: value to
 * symbol, and its inverse from byte to value. Both directions work on groups of three bytes and
 * four symbols, of which only the last may be short. A pad of 0 turns padding off in the length,
 * the output and the decoder alike.
 */
#include "lib/encoding/base64/base64.h"

#include <cstring>

namespace lib::encoding::base64 {

std::string CorruptInputError::Text() const {
  return "illegal base64 data at input byte " + std::to_string(offset_);
}

// The alphabet must hold at least 64 characters, as that many are read unchecked. 0xff can mark
// bytes outside it because real values end at 63.
Encoding::Encoding(std::string_view alphabet, char pad) : pad_(pad) {
  std::memcpy(encode_, alphabet.data(), 64);
  std::memset(decode_, 0xff, sizeof decode_);
  for (int i = 0; i < 64; ++i) decode_[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
}

size_t Encoding::EncodedLen(size_t n) const {
  // For 5 bytes, padding gives (5 + 2) / 3 * 4 = 8 symbols, and without it (40 + 5) / 6 = 7.
  return pad_ ? (n + 2) / 3 * 4 : (n * 8 + 5) / 6;
}

std::string Encoding::EncodeToString(std::string_view data) const {
  std::string out;
  out.reserve(EncodedLen(data.size()));
  const auto* s = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size();
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // "foo" becomes 0x666f6f, whose six-bit parts 25, 38, 61 and 47 give "Zm9v".
    uint32_t v = uint32_t{s[i]} << 16 | uint32_t{s[i + 1]} << 8 | s[i + 2];
    out += encode_[v >> 18 & 0x3f];
    out += encode_[v >> 12 & 0x3f];
    out += encode_[v >> 6 & 0x3f];
    out += encode_[v & 0x3f];
  }
  size_t rem = n - i;
  if (rem == 0) return out;
  // One leftover byte needs two symbols and two bytes need three, with the missing low bits zero:
  // "f" gives "Zg", then "==" if padded.
  uint32_t v = uint32_t{s[i]} << 16;
  if (rem == 2) v |= uint32_t{s[i + 1]} << 8;
  out += encode_[v >> 18 & 0x3f];
  out += encode_[v >> 12 & 0x3f];
  if (rem == 2) {
    out += encode_[v >> 6 & 0x3f];
    if (pad_) out += pad_;
  } else if (pad_) {
    out += pad_;
    out += pad_;
  }
  return out;
}

namespace {
bool IsNewline(char c) { return c == '\n' || c == '\r'; }
lib::Error Corrupt(size_t at) { return lib::errors::Make<CorruptInputError>(static_cast<int64_t>(at)); }
}  // namespace

lib::Result<std::string> Encoding::DecodeString(std::string_view src) const {
  std::string dst;
  dst.reserve(src.size() / 4 * 3 + 3);
  size_t si = 0;
  while (si < src.size()) {
    // One quantum of up to four symbols.
    unsigned char dbuf[4] = {0, 0, 0, 0};
    size_t dlen = 4;
    lib::Error trailing;
    for (size_t j = 0; j < 4; ++j) {
      if (si == src.size()) {
        if (j == 0) return dst;
        // A single symbol carries six bits, less than a byte, so it is refused even without
        // padding.
        if (j == 1 || pad_) return Fail(Corrupt(si - j));
        dlen = j;
        break;
      }
      char in = src[si++];
      unsigned char out = decode_[static_cast<unsigned char>(in)];
      if (out != 0xff) {
        dbuf[j] = out;
        continue;
      }
      if (IsNewline(in)) {
        // Cancels the loop's increment so that a line break fills no slot. At j = 0 the unsigned
        // value wraps and the increment brings it back to 0.
        --j;
        continue;
      }
      if (!pad_ || in != pad_) return Fail(Corrupt(si - 1));
      // Padding: the end of the data.
      if (j < 2) return Fail(Corrupt(si - 1));
      // After two symbols a second pad must follow, possibly behind line breaks. If another byte
      // stands there, the offset is that of the byte before it: "Zm9vYg=x" reports 6.
      if (j == 2) {
        while (si < src.size() && IsNewline(src[si])) ++si;
        if (si == src.size()) return Fail(Corrupt(src.size()));
        if (src[si] != pad_) return Fail(Corrupt(si - 1));
        ++si;
      }
      while (si < src.size() && IsNewline(src[si])) ++si;
      // Data after the padding is an error at its first byte that is not a line break, so
      // "AAA=AAAA" reports 4.
      if (si < src.size()) trailing = Corrupt(si);
      dlen = j;
      break;
    }
    uint32_t val = uint32_t{dbuf[0]} << 18 | uint32_t{dbuf[1]} << 12 | uint32_t{dbuf[2]} << 6 | dbuf[3];
    unsigned char b0 = val >> 16, b1 = val >> 8, b2 = val;
    // A group of n symbols yields n - 1 bytes.
    if (dlen >= 2) dst += static_cast<char>(b0);
    if (dlen >= 3) dst += static_cast<char>(b1);
    if (dlen == 4) dst += static_cast<char>(b2);
    if (trailing) return Fail(trailing);
  }
  return dst;
}

const Encoding& StdEncoding() {
  // Built on the first call and shared from then on; the language makes this initialisation safe
  // between threads.
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", '=');
  return e;
}
const Encoding& RawStdEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", 0);
  return e;
}
const Encoding& URLEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", '=');
  return e;
}
const Encoding& RawURLEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 0);
  return e;
}

}  // namespace lib::encoding::base64
