// The wildcard grammar of the exclusion patterns read as its definition, for checking
// the matcher against: "*" any run of characters, "?" one character, "[...]" one of a
// class ("^" first negating it, "a-z" a range); "**" any run of path components; the
// pattern's components anywhere in the path. A plain memoised recursion, slow but
// plainly right; for patterns the matcher accepts (no malformed class).
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/filter/filter.h"
#include "lib/fs/fs.h"

namespace tests::support::wildcard {

// The characters of a name: a byte that is no UTF-8 is one U+FFFD.
inline std::u32string Points(std::string_view s) {
  std::u32string out;
  int32_t i = 0, n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

inline bool Component(const std::u32string& p, const std::u32string& s) {
  std::vector<int8_t> memo((p.size() + 1) * (s.size() + 1), -1);
  std::function<bool(size_t, size_t)> at = [&](size_t pi, size_t si) -> bool {
    int8_t& m = memo[pi * (s.size() + 1) + si];
    if (m >= 0) return m;
    bool r;
    if (pi == p.size()) {
      r = si == s.size();
    } else if (p[pi] == U'*') {
      r = at(pi + 1, si) || (si < s.size() && at(pi, si + 1));
    } else if (si == s.size()) {
      r = false;
    } else if (p[pi] == U'[') {
      size_t j = pi + 1;
      const bool negate = p[j] == U'^';
      if (negate) ++j;
      bool found = false;
      while (p[j] != U']') {
        char32_t lo = p[j], hi = lo;
        if (p[j + 1] == U'-') {
          hi = p[j + 2];
          j += 3;
        } else {
          j += 1;
        }
        if (lo <= s[si] && s[si] <= hi) found = true;
      }
      r = found != negate && at(j + 1, si + 1);
    } else {
      r = (p[pi] == U'?' || p[pi] == s[si]) && at(pi + 1, si + 1);
    }
    m = r;
    return r;
  };
  return at(0, 0);
}

inline std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '/') {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Components against components, the pattern anywhere in the path.
inline bool Components(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  std::vector<std::u32string> p, s;
  for (const auto& c : pattern) p.push_back(Points(c));
  for (const auto& c : path) s.push_back(Points(c));
  std::vector<int8_t> memo((p.size() + 1) * (s.size() + 1), -1);
  std::function<bool(size_t, size_t)> at = [&](size_t pi, size_t si) -> bool {
    int8_t& m = memo[pi * (s.size() + 1) + si];
    if (m >= 0) return m;
    bool r;
    if (pi == p.size()) r = true;  // the rest of the path is free
    else if (pattern[pi] == "**") r = at(pi + 1, si) || (si < s.size() && at(pi, si + 1));
    else r = si < s.size() && Component(p[pi], s[si]) && at(pi + 1, si + 1);
    m = r;
    return r;
  };
  for (size_t o = 0; o <= s.size(); ++o) {
    if (at(0, o)) return true;
  }
  return false;
}

// What GMatch answers for a pattern it accepts and a path that is not empty.
inline bool Matches(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return true;
  return Components(Split(lib::fs::Clean(engine1::filter::normalise(pattern))),
                    Split(engine1::filter::normalise(path)));
}

}  // namespace tests::support::wildcard
