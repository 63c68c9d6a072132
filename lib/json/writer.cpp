/*
 * Writes JSON text piece by piece and reformats finished JSON. The Writer appends to one buffer,
 * and a single flag, comma_, tells whether the next item needs a comma first, so callers must nest
 * their Begin, Key and End calls properly. A value that cannot be written becomes null and its
 * error is kept, so the output keeps its shape. Compact and Indent validate their input first and
 * then work on single characters, treating string literals apart.
 */
#include "lib/json/writer.h"

#include <charconv>
#include <cmath>

#include "lib/encoding/base64/base64.h"
#include "lib/json/reader.h"
#include "lib/json/utf8.h"

namespace lib::json {

// For [1,2], BeginArray clears the flag, the 1 goes out bare and sets it, and the 2 gets the
// comma.
void Writer::Sep() {
  if (comma_) out_ += ',';
  comma_ = true;
}

void Writer::BeginObject() {
  Sep();
  out_ += '{';
  comma_ = false;
}
void Writer::EndObject() {
  out_ += '}';
  // The closed container is itself an item, so what follows needs a comma even if the container
  // was empty and the flag still clear.
  comma_ = true;
}
void Writer::BeginArray() {
  Sep();
  out_ += '[';
  comma_ = false;
}
void Writer::EndArray() {
  out_ += ']';
  comma_ = true;
}
void Writer::Key(std::string_view name) {
  Sep();
  AppendString(out_, name, opts_.escape_html);
  out_ += ':';
  // The value after the colon must not get a comma; writing it sets the flag again for the next
  // key.
  comma_ = false;
}

void Writer::String(std::string_view s) {
  Sep();
  AppendString(out_, s, opts_.escape_html);
}
void Writer::Bool(bool b) {
  Sep();
  out_ += b ? "true" : "false";
}
void Writer::Int(int64_t v) {
  Sep();
  // The longest 64-bit integer has 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}
void Writer::Uint(uint64_t v) {
  Sep();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

namespace {
template <typename F>
void AppendFloat(std::string& out, F v, F expLimitLow, F expLimitHigh) {
  char buf[64];
  F a = std::fabs(v);
  // Very small and very large numbers take an exponent, the rest are written in full. Zero is
  // excluded because it lies below the low limit and would come out as 0e+00.
  bool exp = a != 0 && (a < expLimitLow || a >= expLimitHigh);
  auto r = std::to_chars(buf, buf + sizeof buf, v, exp ? std::chars_format::scientific : std::chars_format::fixed);
  size_t n = static_cast<size_t>(r.ptr - buf);
  // e-07 is written e-7, as readers of the stored forms expect.
  if (exp && n >= 4 && buf[n - 4] == 'e' && buf[n - 3] == '-' && buf[n - 2] == '0') {
    // 1e-07 becomes 1e-7 by moving the last digit over the zero. 1e-10 has no zero there, and
    // positive exponents start at 21, so both stay.
    buf[n - 2] = buf[n - 1];
    n--;
  }
  out.append(buf, n);
}
}  // namespace

void Writer::Double(double v) {
  Sep();
  // JSON has no form for NaN or infinity; null takes the place, so the text stays well formed
  // while the error is recorded.
  if (!std::isfinite(v)) {
    AddError(errors::New("json: unsupported value: " + std::string(std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf"))));
    out_ += "null";
    return;
  }
  AppendFloat<double>(out_, v, 1e-6, 1e21);
}
void Writer::Float(float v) {
  Sep();
  if (!std::isfinite(v)) {
    AddError(errors::New("json: unsupported value: " + std::string(std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf"))));
    out_ += "null";
    return;
  }
  // Kept in float so that the shortest text for a float is found: 0.1f gives 0.1, while a double
  // would show the extra digits.
  AppendFloat<float>(out_, v, 1e-6f, 1e21f);
}
void Writer::Null() {
  Sep();
  out_ += "null";
}
void Writer::Raw(std::string_view json) {
  // The text is not checked here, so it must already be one JSON value; empty text would leave a
  // gap and becomes null.
  Sep();
  if (json.empty())
    out_ += "null";
  else
    out_ += json;
}
void Writer::Base64(std::span<const uint8_t> bytes) {
  Sep();
  // Base64 text has no quote, backslash or control character, so it needs no escaping.
  out_ += '"';
  out_ += encoding::base64::EncodeToString(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out_ += '"';
}
void Writer::Time(const json::Time& t) {
  auto s = t.FormatRFC3339Nano();
  Sep();
  if (!s) {
    AddError(s.error());
    out_ += "null";
    return;
  }
  out_ += '"';
  out_ += *s;
  out_ += '"';
}
void Writer::AddError(Error e) {
  // Only the first error is kept; later ones are dropped.
  if (!err_) err_ = std::move(e);
}

// Bytes from start up to i are plain and not yet copied. Each escape first copies that run, then
// writes its own text and moves start past the input it replaced, so plain stretches go out in one
// piece.
void AppendString(std::string& out, std::string_view s, bool escape_html) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      bool special = c < 0x20 || c == '"' || c == '\\' || (escape_html && (c == '<' || c == '>' || c == '&'));
      if (!special) {
        i++;
        continue;
      }
      out.append(s, start, i - start);
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
      }
      i++;
      start = i;
      continue;
    }
    auto [r, size] = DecodeRune(s.substr(i));
    // Each bad byte gives one replacement escape. A real U+FFFD has size 3, passes this test and
    // is copied as it stands.
    if (r == kRuneError && size == 1) {
      out.append(s, start, i - start);
      out += "\\ufffd";
      i++;
      start = i;
      continue;
    }
    // These two separators counted as line ends in older JavaScript string literals, so they are
    // escaped whatever escape_html says.
    if (r == 0x2028 || r == 0x2029) {
      out.append(s, start, i - start);
      out += r == 0x2028 ? "\\u2028" : "\\u2029";
      i += size;
      start = i;
      continue;
    }
    i += size;
  }
  // Copies the last run, which no escape has flushed.
  out.append(s, start, s.size() - start);
  out += '"';
}

std::string QuoteString(std::string_view s, bool escape_html) {
  std::string out;
  AppendString(out, s, escape_html);
  return out;
}

Result<std::string> Compact(std::string_view json, bool escape_html) {
  // The loops below rely on this: strings are closed and a backslash always has a character after
  // it.
  if (auto e = Validate(json)) return Fail(e);
  std::string out;
  out.reserve(json.size());
  size_t i = 0;
  while (i < json.size()) {
    char c = json[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      i++;
      continue;
    }
    if (c != '"') {
      out += c;
      i++;
      continue;
    }
    // Copy the string literal, escaping what the system's writer escapes.
    size_t j = i + 1;
    out += '"';
    while (j < json.size() && json[j] != '"') {
      unsigned char b = static_cast<unsigned char>(json[j]);
      if (b == '\\') {
        out.append(json, j, 2);
        j += 2;
        continue;
      }
      if (escape_html && (b == '<' || b == '>' || b == '&')) {
        out += b == '<' ? "\\u003c" : (b == '>' ? "\\u003e" : "\\u0026");
        j++;
        continue;
      }
      if (b >= 0x80) {
        auto [r, size] = DecodeRune(json.substr(j));
        if (r == 0x2028 || r == 0x2029) {
          out += r == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
          // A bad byte has size 1 and is copied unchanged, unlike in AppendString, which replaces
          // it.
          out.append(json, j, size);
        }
        j += size;
        continue;
      }
      out += static_cast<char>(b);
      j++;
    }
    out += '"';
    i = j + 1;
  }
  return out;
}

Result<std::string> Indent(std::string_view json, std::string_view prefix, std::string_view indent) {
  // Closed strings and matched brackets are assumed from here on; depth then returns to 0 at the
  // end.
  if (auto e = Validate(json)) return Fail(e);
  std::string out;
  out.reserve(json.size() * 2);
  int depth = 0;
  auto newline = [&] {
    out += '\n';
    out += prefix;
    for (int d = 0; d < depth; d++) out += indent;
  };
  size_t i = 0;
  while (i < json.size()) {
    char c = json[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      i++;
      continue;
    }
    if (c == '"') {
      size_t j = i + 1;
      while (j < json.size() && json[j] != '"') j += json[j] == '\\' ? 2 : 1;
      // j stands on the closing quote, so commas, colons and brackets inside the string are not
      // taken for structure.
      out.append(json, i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (c == '{' || c == '[') {
      // An empty container stays on its line.
      size_t j = i + 1;
      while (j < json.size() && (json[j] == ' ' || json[j] == '\t' || json[j] == '\n' || json[j] == '\r')) j++;
      char close = c == '{' ? '}' : ']';
      // White space inside is skipped to see this, so { } becomes {}.
      if (j < json.size() && json[j] == close) {
        out += c;
        out += close;
        i = j + 1;
        continue;
      }
      out += c;
      depth++;
      newline();
      i++;
      continue;
    }
    if (c == '}' || c == ']') {
      // Lowered before the line break, so the closing bracket lines up with the line that opened
      // it. [1] with a two-space indent gives three lines, with only the 1 indented.
      depth--;
      newline();
      out += c;
      i++;
      continue;
    }
    if (c == ',') {
      out += c;
      newline();
      i++;
      continue;
    }
    if (c == ':') {
      out += ": ";
      i++;
      continue;
    }
    // What remains is numbers, true, false and null, copied one character at a time.
    out += c;
    i++;
  }
  return out;
}

}  // namespace lib::json
