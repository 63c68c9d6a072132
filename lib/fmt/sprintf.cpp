/*
 * Formats text with Go-style verbs over a list of tagged Arg values. VSprintf scans the format,
 * fills a Spec for each directive and passes it with the next argument to FormatOne, which picks a
 * body builder by the argument's kind and the verb. Pad then fits the body to the width and
 * appends it to the output. Mistakes in a format do not fail: they show up in the result as "%!"
 * markers. Quote and FormatDuration can also be called on their own.
 */
#include "lib/fmt/sprintf.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "lib/errors/errors.h"

namespace lib::fmt {
namespace {

// A width or precision of -1 means it was not given, which differs from an explicit 0.
struct Spec {
  bool minus = false, plus = false, space = false, zero = false, sharp = false;
  int width = -1;
  int prec = -1;
  char verb = 0;
};

size_t RuneCount(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such
  // as "é" adds one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Width counts runes, not bytes, and a longer body is never cut. Left alignment wins over zero
// fill. For -5 with "%06d" the body has 2 runes, so 4 zeros go in after the sign: "-00005".
void Pad(std::string& out, const std::string& body, const Spec& sp, bool numeric) {
  size_t n = RuneCount(body);
  if (sp.width < 0 || n >= static_cast<size_t>(sp.width)) {
    out += body;
    return;
  }
  size_t pad = sp.width - n;
  if (sp.minus) {
    out += body;
    out.append(pad, ' ');
  } else if (sp.zero && numeric) {
    // Zeros go after the sign.
    size_t signLen = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    out.append(body, 0, signLen);
    out.append(pad, '0');
    out.append(body, signLen, std::string::npos);
  } else {
    out.append(pad, ' ');
    out += body;
  }
}

// Takes sign and magnitude apart, so every uint64_t and the lowest int64_t can be shown. Precision
// is a minimum digit count: "%.5d" of 42 gives "00042".
std::string IntBody(bool neg, uint64_t mag, const Spec& sp, int base, bool upper) {
  std::string digits;
  switch (base) {
    case 16: digits = upper ? ::fmt::format("{:X}", mag) : ::fmt::format("{:x}", mag); break;
    case 8: digits = ::fmt::format("{:o}", mag); break;
    case 2: digits = ::fmt::format("{:b}", mag); break;
    default: digits = ::fmt::format("{}", mag); break;
  }
  if (sp.prec >= 0 && digits.size() < static_cast<size_t>(sp.prec))
    digits.insert(0, sp.prec - digits.size(), '0');
  // An explicit precision of 0 prints the value zero with no digits at all.
  if (sp.prec == 0 && mag == 0) digits.clear();
  std::string prefix;
  if (sp.sharp) {
    if (base == 16) prefix = upper ? "0X" : "0x";
    else if (base == 8 && (digits.empty() || digits[0] != '0')) prefix = "0";
    else if (base == 2) prefix = "0b";
  }
  // A minus comes first, then the plus flag, then the space flag.
  std::string sign = neg ? "-" : sp.plus ? "+" : sp.space ? " " : "";
  return sign + prefix + digits;
}

std::string HexString(std::string_view s, bool upper, bool spaced) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (spaced && i) out += ' ';
    // The cast keeps bytes from 0x80 up from becoming negative where char is signed. The runtime
    // wrapper is needed because the format is chosen while running and cannot be checked at
    // compile time.
    out += ::fmt::format(::fmt::runtime(upper ? "{:02X}" : "{:02x}"), static_cast<unsigned char>(s[i]));
  }
  return out;
}

// Go's shortest %g: the fewest digits that read back as f, in exponent form when the
// exponent is below -4 or at least 6 ("1.234567e+06", "1e-05", "123456").
std::string ShortestG(double f) {
  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string s(buf, sci.ptr);
  size_t e = s.find('e');
  // Infinity and NaN have no "e" in their text and count as exponent 0. For 123456 the text is
  // "1.23456e+05", so the exponent is 5 and the fixed form is used.
  int exp = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
  if (f != 0 && (exp < -4 || exp >= 6)) return s;
  // Reached with exponents from -4 to 5, which keeps the fixed text far below the size of buf.
  auto fix = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  return std::string(buf, fix.ptr);
}

std::string FloatBody(double f, const Spec& sp, char verb) {
  std::string body;
  // Infinity and NaN return early because precision and the sign flags below do not apply to them;
  // positive infinity carries its plus sign with or without the flag.
  if (std::isinf(f)) {
    body = f < 0 ? "-Inf" : (sp.plus ? "+Inf" : "+Inf");
    if (!sp.plus && f > 0) body = "+Inf";
    return body;
  }
  if (std::isnan(f)) return "NaN";
  switch (verb) {
    case 'f': case 'F':
      body = ::fmt::format("{:.{}f}", f, sp.prec < 0 ? 6 : sp.prec); break;
    case 'e': case 'E':
      body = ::fmt::format(::fmt::runtime(verb == 'e' ? "{:.{}e}" : "{:.{}E}"), f, sp.prec < 0 ? 6 : sp.prec); break;
    case 'g': case 'G':
      // Without a precision, g uses the shortest text that reads back exactly; f and e fall back
      // to 6 decimals.
      if (sp.prec < 0) {
        body = ShortestG(f);
        if (verb == 'G') for (char& c : body) c = c == 'e' ? 'E' : c;
      } else {
        body = ::fmt::format(::fmt::runtime(verb == 'g' ? "{:.{}g}" : "{:.{}G}"), f, sp.prec);
      }
      break;
    default:  // %v
      body = ShortestG(f);
  }
  if (sp.plus && f >= 0) body = "+" + body;
  else if (sp.space && f >= 0) body = " " + body;
  return body;
}

// Builds the "type=value" text for the markers of unsuitable verbs and of surplus arguments.
std::string TypeValue(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Int: return std::string(a.type) + "=" + std::to_string(a.i);
    case Arg::Kind::Uint: return std::string(a.type) + "=" + std::to_string(a.u);
    case Arg::Kind::Float: return std::string(a.type) + "=" + ShortestG(a.f);
    case Arg::Kind::Bool: return std::string(a.type) + "=" + (a.b ? "true" : "false");
    case Arg::Kind::String: return std::string(a.type) + "=" + std::string(a.s);
    case Arg::Kind::Error: return std::string(a.type) + "=" + a.err->Text();
    case Arg::Kind::Custom: return std::string(a.type) + "=" + a.custom;
    case Arg::Kind::Null: return "<nil>";
  }
  // Reached just for a kind outside the cases above.
  return "";
}

// Shows a verb that does not suit the argument: with type text "int", "%z" of 5 gives
// "%!z(int=5)".
std::string Bad(char verb, const Arg& a) { return std::string("%!") + verb + "(" + TypeValue(a) + ")"; }

std::string TextOf(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::String: return std::string(a.s);
    case Arg::Kind::Error: return a.err->Text();
    case Arg::Kind::Custom: return a.custom;
    default: return {};
  }
}

// Chooses by kind first and by verb second. The inner switches return in every branch, so no case
// runs into the next.
void FormatOne(std::string& out, const Spec& sp, const Arg& a) {
  char v = sp.verb;
  switch (a.kind) {
    case Arg::Kind::Int:
    case Arg::Kind::Uint: {
      bool neg = a.kind == Arg::Kind::Int && a.i < 0;
      // Negating in unsigned arithmetic is defined for every input; the lowest int64_t gives 2^63,
      // which a signed negation could not hold.
      uint64_t mag = a.kind == Arg::Kind::Uint ? a.u : neg ? (0 - static_cast<uint64_t>(a.i)) : static_cast<uint64_t>(a.i);
      switch (v) {
        case 'v': case 'd': Pad(out, IntBody(neg, mag, sp, 10, false), sp, true); return;
        case 'x': Pad(out, IntBody(neg, mag, sp, 16, false), sp, true); return;
        case 'X': Pad(out, IntBody(neg, mag, sp, 16, true), sp, true); return;
        case 'o': Pad(out, IntBody(neg, mag, sp, 8, false), sp, true); return;
        case 'b': Pad(out, IntBody(neg, mag, sp, 2, false), sp, true); return;
        case 'c': {
          std::string s;
          // Encodes the number as UTF-8 by hand, in one to four bytes. 0x20AC takes the three-byte
          // form: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
          uint32_t c = static_cast<uint32_t>(mag);
          if (c < 0x80) s += static_cast<char>(c);
          else if (c < 0x800) { s += static_cast<char>(0xC0 | (c >> 6)); s += static_cast<char>(0x80 | (c & 0x3F)); }
          else if (c < 0x10000) { s += static_cast<char>(0xE0 | (c >> 12)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
          else { s += static_cast<char>(0xF0 | (c >> 18)); s += static_cast<char>(0x80 | ((c >> 12) & 0x3F)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
          Pad(out, s, sp, false);
          return;
        }
        case 'f': case 'F': case 'e': case 'g':
          // Goes through double, so magnitudes above 2^53 may be rounded.
          Pad(out, FloatBody(neg ? -static_cast<double>(mag) : static_cast<double>(mag), sp, v), sp, true); return;
        default: out += Bad(v, a); return;
      }
    }
    case Arg::Kind::Float:
      switch (v) {
        case 'v': case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
          Pad(out, FloatBody(a.f, sp, v), sp, true); return;
        default: out += Bad(v, a); return;
      }
    case Arg::Kind::Bool:
      if (v == 'v' || v == 't') { Pad(out, a.b ? "true" : "false", sp, false); return; }
      out += Bad(v, a);
      return;
    case Arg::Kind::Null:
      // "%v" accepts a null argument, while "%s" shows the marker; both are padded to the width.
      if (v == 'v' || v == 's') { Pad(out, v == 'v' ? "<nil>" : "%!s(<nil>)", sp, false); return; }
      out += std::string("%!") + v + "(<nil>)";
      return;
    case Arg::Kind::Error:
    case Arg::Kind::String:
    case Arg::Kind::Custom: {
      std::string text = TextOf(a);
      // An Arg of kind Error may hold a null error; it has to be caught before the verb switch so
      // that it prints as nil and not as text.
      if (a.kind == Arg::Kind::Error && a.err->IsNull()) {
        if (v == 'v') { Pad(out, "<nil>", sp, false); return; }
        out += std::string("%!") + v + "(<nil>)";
        return;
      }
      switch (v) {
        case 'v': case 's':
          if (sp.prec >= 0) {
            // precision limits runes
            size_t n = 0, i = 0;
            // Each round takes one lead byte and the continuation bytes behind it, so a cut never
            // splits a character: "%.2s" of "héllo" keeps 3 bytes, "hé".
            while (i < text.size() && n < static_cast<size_t>(sp.prec)) {
              i++;
              while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) i++;
              n++;
            }
            text.resize(i);
          }
          Pad(out, text, sp, false);
          return;
        case 'q': Pad(out, Quote(text), sp, false); return;
        // For hex text the space flag puts a blank between bytes, so "% x" of "ab" gives "61 62".
        case 'x': Pad(out, HexString(text, false, sp.space), sp, false); return;
        case 'X': Pad(out, HexString(text, true, sp.space), sp, false); return;
        default: out += Bad(v, a); return;
      }
    }
  }
}

}  // namespace

// Walks the bytes and escapes what would be unclear between double quotes. Valid printable UTF-8
// is copied unchanged, and input of any kind produces a result.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      switch (c) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
          // The remaining control characters, and DEL, have no short escape and print as two hex
          // digits.
          if (c < 0x20 || c == 0x7F) out += ::fmt::format("\\x{:02x}", c);
          else out += static_cast<char>(c);
      }
      i++;
      continue;
    }
    // Decode one UTF-8 sequence; invalid bytes print as \x escapes.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // Checks that the whole sequence lies within the input before the loop reads ahead. A stray
    // continuation byte has len 0 and fails here.
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; k++) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok) {
      // Refuses overlong forms, surrogates and values above U+10FFFF. The bytes C0 80 decode to 0,
      // which is below 0x80, so they print as \xc0\x80.
      if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        ok = false;
    }
    if (!ok) {
      out += ::fmt::format("\\x{:02x}", c);
      // Advances by one byte, not by len, so the bytes after a bad lead byte are examined afresh
      // and valid text among them is kept.
      i++;
      continue;
    }
    bool printable = !(cp < 0xA0 || cp == 0xAD || cp == 0x2028 || cp == 0x2029 || (cp >= 0x200B && cp <= 0x200F) ||
                       cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || cp == 0xFFFE || cp == 0xFFFF);
    if (printable) out.append(s.substr(i, len));
    else if (cp < 0x10000) out += ::fmt::format("\\u{:04x}", cp);
    else out += ::fmt::format("\\U{:08x}", cp);
    i += len;
  }
  out += '"';
  return out;
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  // Go's time.Duration String form: "1h2m3.5s", "1.5ms", "0s".
  int64_t n = d.count();
  if (n == 0) return "0s";
  bool neg = n < 0;
  // Unsigned negation again, so that the lowest count has a magnitude.
  uint64_t u = neg ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  auto frac = [](uint64_t v, uint64_t unit) {
    std::string s = std::to_string(v / unit);
    uint64_t r = v % unit;
    if (r) {
      // Adding unit and dropping the leading 1 keeps the zeros in front: 1050 over 1000 leaves 50,
      // 1050 becomes "050", and trimming gives "1.05".
      std::string f = std::to_string(r + unit).substr(1);
      while (!f.empty() && f.back() == '0') f.pop_back();
      s += "." + f;
    }
    return s;
  };
  std::string out;
  // The largest unit that leaves a whole part of at least 1 is chosen: 999 is "999ns", while
  // 1500000 is "1.5ms".
  if (u < 1000) out = std::to_string(u) + "ns";
  else if (u < 1000000) out = frac(u, 1000) + "\xC2\xB5s";
  else if (u < 1000000000) out = frac(u, 1000000) + "ms";
  else {
    uint64_t secs = u / 1000000000, ns = u % 1000000000;
    uint64_t h = secs / 3600, m = (secs / 60) % 60, s = secs % 60;
    if (h) out += std::to_string(h) + "h";
    // Minutes are shown whenever hours are, even as zero: 3600 seconds give "1h0m0s".
    if (h || m) out += std::to_string(m) + "m";
    out += frac(s * 1000000000 + ns, 1000000000) + "s";
  }
  return neg ? "-" + out : out;
}

// Copies plain text up to the next "%", then reads flags, width, precision and verb in that order.
// argi moves forward only, so each argument is used at most once.
std::string VSprintf(std::string_view format, const std::vector<Arg>& args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t argi = 0;
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    char c = format[i];
    if (c != '%') {
      size_t j = format.find('%', i);
      if (j == std::string_view::npos) j = n;
      out.append(format.substr(i, j - i));
      i = j;
      continue;
    }
    i++;
    // A "%" at the very end has no verb; the marker is written and scanning stops.
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    Spec sp;
    for (; i < n; i++) {
      char f = format[i];
      if (f == '-') sp.minus = true;
      else if (f == '+') sp.plus = true;
      else if (f == ' ') sp.space = true;
      else if (f == '0') sp.zero = !sp.minus;
      else if (f == '#') sp.sharp = true;
      else break;
    }
    // Reads digits or a "*", which takes its number from the argument list. A "*" uses up an
    // argument even if that is not an integer, and then dst keeps its value.
    auto number = [&](int& dst) {
      if (i < n && format[i] == '*') {
        i++;
        if (argi < args.size() && args[argi].kind == Arg::Kind::Int) dst = static_cast<int>(args[argi].i);
        else if (argi < args.size() && args[argi].kind == Arg::Kind::Uint) dst = static_cast<int>(args[argi].u);
        argi++;
        return;
      }
      // Staying at -1 tells "no digits" from a written 0, so dst is left alone when nothing was
      // given.
      int v = -1;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        v = (v < 0 ? 0 : v * 10) + (format[i] - '0');
        i++;
      }
      if (v >= 0) dst = v;
    };
    number(sp.width);
    if (i < n && format[i] == '.') {
      i++;
      // A dot without digits means precision 0, so "%.f" of 2.7 prints "3".
      sp.prec = 0;
      number(sp.prec);
    }
    if (i >= n) {
      out += "%!(NOVERB)";
      break;
    }
    sp.verb = format[i++];
    // "%%" prints a percent sign and consumes no argument.
    if (sp.verb == '%') {
      out += '%';
      continue;
    }
    // When the arguments run out, the verb is named in the output and the rest of the format is
    // still processed.
    if (argi >= args.size()) {
      out += std::string("%!") + sp.verb + "(MISSING)";
      continue;
    }
    FormatOne(out, sp, args[argi++]);
  }
  // Unused arguments are listed at the end: "%d" with 1 and 2 gives "1%!(EXTRA int=2)" where the
  // type text is "int".
  if (argi < args.size()) {
    out += "%!(EXTRA ";
    for (size_t k = argi; k < args.size(); k++) {
      if (k > argi) out += ", ";
      out += TypeValue(args[k]);
    }
    out += ")";
  }
  return out;
}

}  // namespace lib::fmt
