/*
 * Escapes and parses form fields byte by byte. The public escapers share one routine and differ
 * only in how they treat a slash and a blank. EncodeForm joins escaped names and values with "="
 * and "&"; DecodeForm splits on those raw separators before it unescapes, so that "%26" or "%3D"
 * stays part of its name or value.
 */
#include "lib/httpclient/form.h"

namespace lib::httpclient {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

lib::Result<std::string> Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // A digit past the end counts as invalid, so a trailing "%4" fails instead of reading beyond
      // the view. "%2F" gives 2 * 16 + 15 = 47, a slash.
      int hi = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return lib::Fail(lib::errors::Errorf("invalid URL escape %q", std::string(s.substr(i, 3))));
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

namespace {

std::string Escape(std::string_view s, bool keepSlash, bool plusForBlank) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  // Taken as unsigned, so that a byte above 127 gives a table index of 8 to 15 when shifted; a
  // signed char could give a negative one.
  for (unsigned char c : s) {
    if (Unreserved(c) || (keepSlash && c == '/')) {
      out.push_back(static_cast<char>(c));
    } else if (plusForBlank && c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace

std::string QueryEscape(std::string_view s) { return Escape(s, false, true); }
std::string PathEscape(std::string_view s) { return Escape(s, true, false); }
std::string ComponentEscape(std::string_view s) { return Escape(s, false, false); }

std::string EncodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    // Even a field with empty name and value adds "=", so out is empty only before the first
    // field.
    if (!out.empty()) out.push_back('&');
    out += QueryEscape(k);
    out.push_back('=');
    out += QueryEscape(v);
  }
  return out;
}

lib::Result<FormFields> DecodeForm(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view part = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c", and a lone "a" gets an empty value.
    size_t eq = part.find('=');
    auto k = Unescape(part.substr(0, eq));
    if (!k) return lib::Fail(k.error());
    auto v = Unescape(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
    if (!v) return lib::Fail(v.error());
    fields.emplace_back(std::move(*k), std::move(*v));
  }
  return fields;
}

}  // namespace lib::httpclient
