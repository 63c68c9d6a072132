// Small text rules shared by the item steps that read selection keys.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace quarnc::tasks::backup {

// Selection keys carry a suffix that only makes each one unique: they match by prefix.
inline bool HasKeyPrefix(std::string_view key, std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

inline std::string LowerASCII(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
inline std::string UpperASCII(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

}  // namespace quarnc::tasks::backup
