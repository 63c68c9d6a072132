/*
 * Escapes file names into printable text and reads them back byte for byte. EscapeName decodes the
 * name rune by rune, asks IsPrintableUnicode10 which runes may stay, and escapes the rest.
 * UnescapeName walks the text once, copies plain bytes and decodes the escapes, failing as a whole
 * at the first bad one.
 */
#include "lib/json/name.h"

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include "lib/json/utf8.h"

namespace lib::json {

bool IsPrintableUnicode10(char32_t r) {
  // The space is a separator by category, which the mask below leaves out, so it is let through
  // here.
  if (r == ' ') return true;
  if (r < 0x20 || r > 0x10FFFF) return false;
  UChar32 c = static_cast<UChar32>(r);
  // Characters assigned after Unicode 10.0 were unassigned then, so not printable.
  UVersionInfo age;
  u_charAge(c, age);
  // Version 10.0 passes, while 10.1 or 11.0 does not. This keeps the escaped form of a name the
  // same when the ICU library learns newer characters.
  if (age[0] > 10 || (age[0] == 10 && (age[1] > 0 || age[2] > 0 || age[3] > 0))) return false;
  // ICU reports an age of all zeros for a code point that is not assigned.
  if (age[0] == 0 && age[1] == 0 && age[2] == 0 && age[3] == 0) return false;
  uint32_t mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

std::string EscapeName(std::string_view name) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size() + 2);
  for (size_t i = 0; i < name.size();) {
    auto [r, size] = DecodeRune(name.substr(i));
    // A size of 1 marks a byte that is not valid UTF-8. The replacement character itself, when
    // properly encoded in the name, takes three bytes and is not caught here.
    if (r == kRuneError && size == 1) {
      unsigned char b = static_cast<unsigned char>(name[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      i++;
      continue;
    }
    i += size;
    if (r == '"' || r == '\\') {
      out += '\\';
      out += static_cast<char>(r);
      continue;
    }
    if (IsPrintableUnicode10(r)) {
      AppendRune(out, r);
      continue;
    }
    switch (r) {
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (r < ' ') {
      out += "\\x";
      out += kHex[r >> 4];
      out += kHex[r & 0xF];
    } else if (r < 0x10000) {
      out += "\\u";
      for (int s = 12; s >= 0; s -= 4) out += kHex[(r >> s) & 0xF];
    } else {
      out += "\\U";
      for (int s = 28; s >= 0; s -= 4) out += kHex[(r >> s) & 0xF];
    }
  }
  return out;
}

Result<std::string> UnescapeName(std::string_view s) {
  auto bad = [] { return Fail(errors::New("invalid syntax")); };
  auto hexval = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '"' || c == '\n') return bad();
    if (c != '\\') {
      out += c;
      i++;
      continue;
    }
    if (i + 1 >= s.size()) return bad();
    char e = s[i + 1];
    // From here on i is behind the escape letter, at the first hex digit or at the second octal
    // digit.
    i += 2;
    switch (e) {
      case 'a': out += '\a'; continue;
      case 'b': out += '\b'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'v': out += '\v'; continue;
      case '\\': out += '\\'; continue;
      case '"': out += '"'; continue;
      case 'x':
      case 'u':
      case 'U': {
        size_t n = e == 'x' ? 2 : (e == 'u' ? 4 : 8);
        if (i + n > s.size()) return bad();
        uint32_t v = 0;
        for (size_t k = 0; k < n; k++) {
          int h = hexval(s[i + k]);
          if (h < 0) return bad();
          // Eight hex digits fill the 32 bits exactly, so the shift loses nothing.
          v = v << 4 | static_cast<uint32_t>(h);
        }
        i += n;
        if (e == 'x') {
          // Stored as a raw byte, not as a character, so that a name with broken UTF-8 comes back
          // unchanged.
          out += static_cast<char>(v);
        } else {
          // Surrogates and values above 0x10FFFF have no UTF-8 encoding.
          if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return bad();
          AppendRune(out, v);
        }
        continue;
      }
      // The first octal digit is already in e, and exactly two more must follow. \101 gives (1 * 8
      // + 0) * 8 + 1 = 65, the letter A.
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        if (i + 2 > s.size()) return bad();
        uint32_t v = static_cast<uint32_t>(e - '0');
        for (size_t k = 0; k < 2; k++) {
          char d = s[i + k];
          if (d < '0' || d > '7') return bad();
          v = v * 8 + static_cast<uint32_t>(d - '0');
        }
        // Three octal digits reach up to 511, so \400, which is 256, is refused.
        if (v > 255) return bad();
        i += 2;
        out += static_cast<char>(v);
        continue;
      }
      default:
        return bad();
    }
  }
  return out;
}

}  // namespace lib::json
