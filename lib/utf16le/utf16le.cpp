/*
 * Converts between UTF-8 strings and UTF-16, held either as units or as little-endian bytes.
 * Encoding runs through ToUTF16, which decodes one UTF-8 character at a time, and
 * StringToUTF16LEBytes then lays the units out low byte first. Decoding joins surrogate pairs in
 * FromUTF16, while UTF16LEBytesToString looks at each unit alone and so cannot join them.
 * Malformed text does not fail a conversion but turns into U+FFFD; the one error is an odd byte
 * count.
 */
#include "lib/utf16le/utf16le.h"

namespace lib::utf16le {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects c to be at most 0x10FFFF and no surrogate; callers replace surrogates first. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Decodes one UTF-8 character at s[i]; advances i. Invalid input yields U+FFFD and
// consumes one byte.
char32_t DecodeUTF8(std::string_view s, size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t n;
  char32_t c;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2; c = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3; c = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4; c = b0 & 0x07; min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // Keeps s[i + k] below in bounds. Only the lead byte is consumed, so a cut-off E2 82 gives two
  // U+FFFD: one for E2, one for the stray 82.
  if (i + n > s.size()) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // min catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach. F4
  // 90 80 80 gives 0x110000, past the last code point.
  if (c < min || c > 0x10FFFF || IsSurrogate(c)) {
    ++i;
    return kReplacement;
  }
  i += n;
  return c;
}

}  // namespace

Result<std::string> UTF16LEBytesToString(std::span<const uint8_t> b) {
  if (b.empty()) return std::string();
  if (b.size() % 2 != 0) return Fail(errors::New("Must have even length byte slice"));
  std::string out;
  out.reserve(b.size());
  for (size_t i = 0; i < b.size(); i += 2) {
    char32_t u = static_cast<char32_t>(b[i]) | (static_cast<char32_t>(b[i + 1]) << 8);
    AppendUTF8(out, IsSurrogate(u) ? kReplacement : u);
  }
  return out;
}

Result<std::string> UTF16LEBytesToText(std::span<const uint8_t> b) {
  if (b.size() % 2 != 0) return Fail(errors::New("Must have even length byte slice"));
  std::u16string units(b.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(b[2 * i] | b[2 * i + 1] << 8);
  return FromUTF16(units);
}

// Zeros between other characters stay, because the loop stops at the last byte that is not zero.
Result<std::string> UTF16LEBytesToString_SkipTrailingNulls(std::span<const uint8_t> b) {
  auto s = UTF16LEBytesToString(b);
  if (!s) return s;
  while (!s->empty() && s->back() == '\0') s->pop_back();
  return s;
}

std::u16string ToUTF16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = DecodeUTF8(s, i);
    if (c >= 0x10000) {
      // For U+1F600 this leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
      // 0x200, give DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string FromUTF16(std::u16string_view u) {
  std::string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    // A high half joins only with a low half right behind it. Otherwise it alone is replaced, and
    // the next unit is decoded in its own turn.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (IsSurrogate(c)) {
      c = kReplacement;
    }
    AppendUTF8(out, c);
  }
  return out;
}

std::vector<uint8_t> StringToUTF16LEBytes(std::string_view s, bool terminate) {
  std::u16string u = ToUTF16(s);
  std::vector<uint8_t> out;
  out.reserve(u.size() * 2 + 2);
  for (char16_t c : u) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminate) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

std::vector<std::string> MultiUint16StringToStringSlice(std::span<const uint16_t> units) {
  std::vector<std::string> out;
  std::u16string piece;
  for (uint16_t u : units) {
    if (u == 0) {
      // Nothing collected before this zero means an empty text, which ends the list; units behind
      // it are ignored.
      if (piece.empty()) return out;
      out.push_back(FromUTF16(piece));
      piece.clear();
    } else {
      piece += static_cast<char16_t>(u);
    }
  }
  if (!piece.empty()) out.push_back(FromUTF16(piece));
  return out;
}

}  // namespace lib::utf16le
