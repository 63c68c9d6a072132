/*
 * Decodes, encodes and checks UTF-8 one character at a time. DecodeRune holds the rules for
 * well-formed input, and ValidUTF8 walks a string with it, stepping by the length it returns.
 */
#include "lib/json/utf8.h"

namespace lib::json {

std::pair<char32_t, size_t> DecodeRune(std::string_view s) {
  if (s.empty()) return {kRuneError, 0};
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c0 = b(0);
  if (c0 < 0x80) return {c0, 1};
  auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  // Lead bytes C0 and C1 could only start overlong forms, so they fall through to the error. C3 A9
  // gives 3 << 6 | 0x29 = U+00E9.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    if (!cont(1)) return {kRuneError, 1};
    return {char32_t(c0 & 0x1F) << 6 | (b(1) & 0x3F), 2};
  }
  if (c0 >= 0xE0 && c0 <= 0xEF) {
    if (s.size() < 2) return {kRuneError, 1};
    unsigned char c1 = b(1);
    // After E0, a second byte below A0 would encode a value under 0x800, which is overlong.
    unsigned char lo = c0 == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = c0 == 0xED ? 0x9F : 0xBF;  // no encoded surrogates
    if (c1 < lo || c1 > hi || !cont(2)) return {kRuneError, 1};
    return {char32_t(c0 & 0x0F) << 12 | char32_t(c1 & 0x3F) << 6 | (b(2) & 0x3F), 3};
  }
  if (c0 >= 0xF0 && c0 <= 0xF4) {
    if (s.size() < 2) return {kRuneError, 1};
    unsigned char c1 = b(1);
    // After F0, a second byte below 90 would encode a value under 0x10000.
    unsigned char lo = c0 == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    if (c1 < lo || c1 > hi || !cont(2) || !cont(3)) return {kRuneError, 1};
    return {char32_t(c0 & 0x07) << 18 | char32_t(c1 & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 | (b(3) & 0x3F), 4};
  }
  return {kRuneError, 1};
}

void AppendRune(std::string& out, char32_t r) {
  // Surrogates and values past the last code point have no UTF-8 form, so the replacement
  // character is written.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool ValidUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto [r, n] = DecodeRune(s.substr(i));
    // The length matters: a real U+FFFD in the text decodes with length 3 and is valid.
    if (r == kRuneError && n == 1) return false;
    i += n;
  }
  return true;
}

}  // namespace lib::json
