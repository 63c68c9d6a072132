// Root-path rewriting: a backup often reads its data from somewhere other than where
// the user sees it (inside a shadow copy, through a temporary path). A rewrite rule maps
// such a disk-path prefix to the path under which the data is to appear, so that the
// snapshot tree and the exclusion rules see the user's paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/exacttext.h"
#include "lib/json/record.h"

namespace engine1::filter::rewrite {

// Lower-cases the text (per code point, simple case mapping; bytes that are not UTF-8
// are kept) and turns every "\" into "/".
std::string normalise(std::string_view s);

struct rewriteRootPath {
  // The prefix to find with "/" for "\\", lower-cased in a set that folds case.
  std::string FindNormalised;
  std::string Replace;         // what takes its place, with the set's separators

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    // Paths, in bytes that need not be UTF-8.
    return Members(MemberWith<ExactTextCodec>("f", &rewriteRootPath::FindNormalised),
                   MemberWith<ExactTextCodec>("t", &rewriteRootPath::Replace));
  }
  bool operator==(const rewriteRootPath&) const = default;
};

// The separator of disk paths on this platform; Windows' is "\\".
inline constexpr char kPlatformSeparator = '/';

class RewriteRootPathSet {
 public:
  // sep is the separator that replacements are written with and that the rest of a
  // rewritten path is joined by: the platform's, or "\\" for Windows paths.
  explicit RewriteRootPathSet(char sep = kPlatformSeparator) : sep_(sep) {}
  static RewriteRootPathSet Windows() { return RewriteRootPathSet('\\'); }
  char Separator() const { return sep_; }
  // Find texts follow the path rules of their separator: Windows paths match without
  // regard to letter case, Linux paths exactly, so that two folders whose names differ
  // only in case stay apart.
  bool FoldsCase() const { return sep_ == '\\'; }

  // Rules in the order they are tried: longest find text first.
  std::vector<rewriteRootPath> Paths;

  void Add(std::string_view find, std::string_view replacement);
  // The name under which the backup job adds its rules; the same as Add.
  void Purport(std::string_view find, std::string_view replacement) { Add(find, replacement); }
  bool Empty() const { return Paths.empty(); }
  // The path with the first matching rule's prefix replaced, or the path itself. A rule
  // matches whole path components only: a rule for C:\Data leaves C:\Database alone.
  std::string Apply(std::string_view path) const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("p", &RewriteRootPathSet::Paths));
  }
  bool operator==(const RewriteRootPathSet&) const = default;

 private:
  char sep_;
};

// The set as the backup verb's "--rewrite-roots" flag carries it: rules and their order
// as given, nothing normalised again.
lib::Result<RewriteRootPathSet> ParseRewriteRootPathSet(std::string_view json, char sep = kPlatformSeparator);
lib::Result<std::string> MarshalRewriteRootPathSet(const RewriteRootPathSet& set);

}  // namespace engine1::filter::rewrite
