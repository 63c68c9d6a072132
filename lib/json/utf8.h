// UTF-8 decoding as the stored formats judge it: a bad sequence (overlong form,
// encoded surrogate, value above U+10FFFF, truncated sequence) is one bad byte, and the
// next byte is judged afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace lib::json {

inline constexpr char32_t kRuneError = 0xFFFD;

// The character at the start of s and its length in bytes; (kRuneError, 1) for a byte
// that does not begin a well-formed sequence, (kRuneError, 0) for empty s.
std::pair<char32_t, size_t> DecodeRune(std::string_view s);
void AppendRune(std::string& out, char32_t r);
bool ValidUTF8(std::string_view s);

}  // namespace lib::json
