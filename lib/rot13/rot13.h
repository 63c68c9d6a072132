// The ROT13 letter rotation, used to read legacy credential files.
#pragma once

#include <string>
#include <string_view>

namespace lib::rot13 {

// Rotates A-Z and a-z by 13 places; every other character is left as it is.
constexpr char Rune(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>('A' + (c - 'A' + 13) % 26);
  if (c >= 'a' && c <= 'z') return static_cast<char>('a' + (c - 'a' + 13) % 26);
  return c;
}

std::string String(std::string_view s);

}  // namespace lib::rot13
