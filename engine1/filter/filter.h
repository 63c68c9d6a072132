// What a files-mode backup leaves out, item by item: the built-in system exclusions that
// every backup applies, the user's regular-expression exclusions and the user's
// wildcard exclusions, all matched against the path after root-path rewriting, so that
// rules are written against the paths the user knows.
#pragma once

#include <re2/re2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine1/filter/rewrite/rewrite.h"
#include "lib/errors/errors.h"
#include "lib/fs/fileinfo.h"

namespace engine1::filter {

using lib::Error;
using lib::Result;

class FilterSet {
 public:
  // Built before a walk and only read afterwards; ShouldAllowFile is safe from several
  // tasks at once.
  std::vector<std::shared_ptr<const re2::RE2>> RegexExclusions;
  std::vector<std::string> GMatchExclusions;  // lower-cased
  rewrite::RewriteRootPathSet NameRewrites;

  // Patterns are lower-cased; the first invalid one ends the call, those before it stay.
  Error AddGMatchExclusions(const std::vector<std::string>& patterns);
  Error AddRegexExclusions(const std::vector<std::string>& expressions);
  size_t UserFilterCount() const { return RegexExclusions.size() + GMatchExclusions.size(); }

  // True when the item is to be backed up. An empty path (a virtual folder) always is.
  // A system exclusion writes "Excluding system path '%s'" on standard output.
  bool ShouldAllowFile(std::string_view path, const lib::fs::FileInfo* info) const;

  // The built-in exclusions, in the order they are tried.
  const std::vector<std::shared_ptr<const re2::RE2>>& SystemExclusions() const { return systemExclusions; }

 private:
  friend FilterSet NewFilterSet();
  Error addGmatchExclusionsCommon(const std::vector<std::string>& patterns);
  bool platformIsAllowed(std::string_view path, const lib::fs::FileInfo* info) const;

  std::vector<std::shared_ptr<const re2::RE2>> systemExclusions;
  // All of them as one expression: every path of a backup is matched against it.
  std::shared_ptr<const re2::RE2> anySystemExclusion;
};

// The eight system exclusions, no user rules, no rewrites (rules for this platform's
// separator).
FilterSet NewFilterSet();

// Wildcard matching over path components (see the .cpp for the grammar). A longer
// pattern is an error: matching costs up to its length per character of the path.
inline constexpr size_t kMaxPatternBytes = 4096;
Result<bool> GMatch(std::string_view pattern, std::string_view path);
Result<bool> GMatch_Any(const std::vector<std::string>& patterns, std::string_view path);
Result<bool> match(const std::vector<std::string>& pattern, const std::vector<std::string>& path);
std::pair<bool, size_t> hasDoubleWildcard(const std::vector<std::string>& pattern);
// "\" turned into "/", lower-cased.
std::string normalise(std::string_view s);
// Why an exclusion pattern (an "EXCLUDE-" key of the file engine) cannot be used, as
// AddGMatchExclusions judges it; nothing when it can.
std::optional<std::string> ExclusionPatternProblem(std::string_view pattern);

// Writes the text to the file descriptor (1 or 2) in one write, so that the lines of
// other tasks never split it. The data path's item lines all go through it.
// When standard output is a terminal and a status line stands (WriteStatus), the text
// goes above it and the status line is drawn again below.
void WriteWhole(int fd, std::string_view text);

// Whether standard output was a terminal when the process started.
bool StdoutIsTerminal();
// On a terminal only: the one status line at the bottom, rewritten in place (no line
// feed of its own). Elsewhere nothing is written.
void WriteStatus(std::string_view text);
// Ends the status line where it stands, so that it stays in view above what follows.
void EndStatus();

// Component-wise, case-sensitive prefix test on "/"-separated paths: a/b/c has the
// prefix a/b, a/bc does not.
bool PathHasPrefix(std::string_view path, std::string_view prefix);

}  // namespace engine1::filter
