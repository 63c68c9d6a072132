/*
 * Converts text between UTF-8 and UTF-16, writes numbers as UTF-16 text and finds the wording for
 * a status. StatusText asks a message table first and builds a fallback from the number when the
 * table has no text. BuiltInMessages answers from two fixed lists, sending statuses that only wrap
 * a Windows error code to the list of error texts. Bad text is replaced rather than reported, and
 * an unknown status still gets a text.
 */
#include "sablefin/winsys/winsys.h"

#include <array>
#include <utility>

namespace sablefin::winsys {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a valid code point that is no surrogate; FromUtf8 checks this before it calls. Past
// U+FFFF the value less 0x10000 is split into two 10-bit halves: U+1F600 leaves 0xF600, which
// gives D83D and DE00.
void PutCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Texts as the system words them, each with its line break.
constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 12> kErrors{{
    {1, u"Incorrect function.\r\n"},
    {2, u"The system cannot find the file specified.\r\n"},
    {5, u"Access is denied.\r\n"},
    {6, u"The handle is invalid.\r\n"},
    {50, u"The request is not supported.\r\n"},
    {87, u"The parameter is incorrect.\r\n"},
    {109, u"The pipe has been ended.\r\n"},
    {232, u"The pipe is being closed.\r\n"},
    {1326, u"The user name or password is incorrect.\r\n"},
    {1385, u"Logon failure: the user has not been granted the requested logon type at this computer.\r\n"},
    {1314, u"A required privilege is not held by the client.\r\n"},
    {1331, u"This user can't sign in because this account is currently disabled.\r\n"},
}};

constexpr std::array<std::pair<std::uint32_t, const char16_t*>, 7> kStatuses{{
    {0x80004001, u"Not implemented\r\n"},
    {0x80004002, u"No such interface supported\r\n"},
    {0x80004005, u"Unspecified error\r\n"},
    {0x8000FFFF, u"Catastrophic failure\r\n"},
    {0x80040154, u"Class not registered\r\n"},
    {0x800401F0, u"CoInitialize has not been called.\r\n"},
    {0x80010106, u"Cannot change thread mode after it is set.\r\n"},
}};

}  // namespace

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte; 0 marks a byte that can't start a sequence, such as a
    // stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The shift drops the length bits of the lead byte: the masks are 0x1F, 0x0F and 0x07 for 2, 3
    // and 4 bytes.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF shows why the minimum is checked: it decodes to 0x2F, which needs one byte, not two.
    // On a rejection only one byte is skipped, so a good character right after the bad byte is
    // still read.
    if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    PutCodePoint(out, c);
    i += len;
  }
  return out;
}

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    PutUtf8(out, c);
  }
  return out;
}

std::u16string Hex(std::uint32_t v, int width, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string out;
  // The loop runs at least once, so 0 gives one digit even with width 0. A value longer than width
  // is not cut.
  do {
    out.insert(out.begin(), static_cast<char16_t>(digits[v & 0xF]));
    v >>= 4;
  } while (v != 0);
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), u'0');
  return out;
}

std::u16string Decimal(std::int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::optional<std::u16string> BuiltInMessages::ErrorMessage(std::uint32_t code) const {
  for (const auto& [c, text] : kErrors) {
    if (c == code) return std::u16string(text);
  }
  return std::nullopt;
}

std::optional<std::u16string> BuiltInMessages::StatusMessage(Hresult status) const {
  // Compared as unsigned bits, since failures are negative as an Hresult. 0 has no entry in the
  // lists, so StatusText words it as Unknown error 0x0.
  auto bits = static_cast<std::uint32_t>(status);
  // A plain error code and the Windows facility's statuses share the error texts.
  if (bits <= 0xFFFF) return ErrorMessage(bits);
  if ((bits & 0xFFFF0000u) == 0x80070000u) return ErrorMessage(bits & 0xFFFF);
  for (const auto& [c, text] : kStatuses) {
    if (c == bits) return std::u16string(text);
  }
  return std::nullopt;
}

std::u16string StatusText(const MessageTable& messages, Hresult status) {
  if (auto text = messages.StatusMessage(status)) {
    std::u16string t = std::move(*text);
    if (!t.empty() && t.back() == u'\n') {
      t.pop_back();
      if (!t.empty() && t.back() == u'\r') t.pop_back();
    }
    return t;
  }
  auto bits = static_cast<std::uint32_t>(status);
  // The number is counted from 0x200: 0x80040201 gives 1 and 0x8004FFFF gives 65023. 0x80040200
  // itself would give 0 and is left to the hexadecimal form.
  if (bits >= 0x80040200u && bits <= 0x8004FFFFu && (bits & 0xFFFF) != 0x200) {
    return u"IDispatch error #" + Decimal(static_cast<std::int64_t>(bits & 0xFFFF) - 0x200);
  }
  return u"Unknown error 0x" + Hex(bits, 0, true);
}

}  // namespace sablefin::winsys
