/*
 * Replaces the start of a disk path according to a list of prefix rules. Add brings the find text
 * to the form that AppendLower produces, and Apply runs the incoming path through the same
 * function, so both sides are compared alike while the part after the prefix keeps its original
 * bytes. The set's separator decides whether letter case is folded and how the two parts are
 * joined.
 */
#include "engine1/filter/rewrite/rewrite.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace engine1::filter::rewrite {

namespace {

// Appends the code point at s[i], lower-cased when fold is set, advancing i.
void AppendLower(std::string_view s, size_t& i, std::string& out, bool fold = true) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    out += c == '\\' ? '/' : static_cast<char>(fold && c >= 'A' && c <= 'Z' ? c + 32 : c);
    ++i;
    return;
  }
  if (!fold) {
    out += static_cast<char>(c);
    ++i;
    return;
  }
  int32_t pos = static_cast<int32_t>(i);
  // On ill-formed input cp becomes negative and pos still moves on, so the odd bytes are copied
  // unchanged and the loop in the caller always ends.
  UChar32 cp;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), cp);
  if (cp < 0) {
    out.append(s.substr(i, pos - i));
  } else {
    UChar32 lower = u_tolower(cp);
    char buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, lower, err);
    if (err) {
      out.append(s.substr(i, pos - i));
    } else {
      out.append(buf, n);
    }
  }
  i = pos;
}

// The byte length of the prefix of path whose normalised form is find, or npos when
// the path's normalised form does not start with find.
size_t MatchedPrefixLength(std::string_view path, std::string_view find, bool fold) {
  std::string norm;
  size_t i = 0;
  while (norm.size() < find.size() && i < path.size()) AppendLower(path, i, norm, fold);
  if (norm.size() < find.size() || norm != find) return std::string_view::npos;
  // The count is in bytes of path and can differ from find.size(): the Kelvin sign takes three
  // bytes but lower-cases to a one-byte "k".
  return i;
}

}  // namespace

std::string normalise(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) AppendLower(s, i, out);
  return out;
}

void RewriteRootPathSet::Add(std::string_view find, std::string_view replacement) {
  std::string rep(replacement);
  std::replace(rep.begin(), rep.end(), sep_ == '/' ? '\\' : '/', sep_);
  std::string key;
  key.reserve(find.size());
  for (size_t i = 0; i < find.size();) AppendLower(find, i, key, FoldsCase());
  Paths.push_back({std::move(key), std::move(rep)});
  // Apply stops at the first rule that fits, so "c:/data/sub" must come before "c:/data". Rules of
  // equal length stay in the order they were added.
  std::stable_sort(Paths.begin(), Paths.end(), [](const rewriteRootPath& a, const rewriteRootPath& b) {
    return a.FindNormalised.size() > b.FindNormalised.size();
  });
}

std::string RewriteRootPathSet::Apply(std::string_view path) const {
  for (const auto& rule : Paths) {
    const std::string& find = rule.FindNormalised;
    size_t n = MatchedPrefixLength(path, find, FoldsCase());
    if (n == std::string_view::npos) continue;
    std::string_view rest = path.substr(n);
    // Only whole components: the find text ends at a separator, at the end of the path,
    // or right before one.
    bool boundary = find.empty() || find.back() == '/' || rest.empty() || rest[0] == '\\' || rest[0] == '/';
    // A shorter rule may still fit: "C:\Data\Subway" fails here for "c:/data/sub" and is then
    // rewritten by "c:/data".
    if (!boundary) continue;
    const std::string& rep = rule.Replace;
    bool repSlash = !rep.empty() && rep.back() == sep_;
    bool restSlash = !rest.empty() && rest[0] == sep_;
    if (!repSlash && !restSlash) return rep + sep_ + std::string(rest);
    if (repSlash && restSlash) return rep + std::string(rest.substr(1));
    return rep + std::string(rest);
  }
  return std::string(path);
}

lib::Result<RewriteRootPathSet> ParseRewriteRootPathSet(std::string_view json, char sep) {
  // The JSON holds the rules but not the separator, so the caller must pass the one the set was
  // made with.
  RewriteRootPathSet set(sep);
  if (auto err = lib::json::Unmarshal(json, set)) return lib::Fail(err);
  return set;
}

lib::Result<std::string> MarshalRewriteRootPathSet(const RewriteRootPathSet& set) {
  return lib::json::Marshal(set);
}

}  // namespace engine1::filter::rewrite
