/*
 * Checks which paths a backup may take and how a single wildcard is matched. One group of tests
 * adds rules to a FilterSet, passes whole paths to ShouldAllowFile and compares both the verdict
 * and what is printed. The other calls GMatch directly, with hand-written cases, random patterns
 * compared with a reference matcher, and patterns that punish backtracking. An Error is true when
 * it carries a failure, so EXPECT_FALSE around an add call means that the rules were accepted.
 */
#include "engine1/filter/filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "tests/support/wildcard_definition.h"

namespace engine1::filter {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const lib::fs::SimpleFileInfo kFile("f", 1, 0644, std::chrono::system_clock::time_point{});

FilterSet UserSet() {
  FilterSet fs = NewFilterSet();
  EXPECT_FALSE(fs.AddGMatchExclusions({"*.TMP", "**/cache", "a/**/b", "c:/users/*/downloads", "[xy]z?.log"}));
  // The closing (/|$) ends the match at a component border, so "/home/ann/.cache/f" is refused
  // while "/home/ann/.cached" is allowed.
  EXPECT_FALSE(fs.AddRegexExclusions({R"(\\Temp\\)", R"(^/home/[^/]+/\.cache(/|$))"}));
  return fs;
}

TEST(FilterSet, ExclusionTable) {
  FilterSet fs = UserSet();
  // Five wildcards and two regular expressions; the built-in rules are not counted.
  EXPECT_EQ(fs.UserFilterCount(), 7u);
  EXPECT_EQ(fs.GMatchExclusions[0], "*.tmp");  // stored lower-cased
  struct Case {
    const char* path;
    bool allowed;
    bool system;  // announced as a system path
  } cases[] = {
      // The built-in rules, at the root of any drive, with or without the long-path prefix.
      {"C:\\pagefile.sys", false, true},
      {"\\\\?\\D:\\PAGEFILE.SYS", false, true},
      {"C:\\pagefileXsys", false, true},  // an unescaped dot matches any character
      {"C:\\Data\\pagefile.sys", true, false},
      {"E:/hiberfil.sys", false, true},
      {"C:\\swapfile.sys", false, true},
      {"C:\\$Recycle.Bin", false, true},
      {"D:\\$RECYCLE.BIN\\S-1-5\\x", false, true},
      {"C:\\$Recycle.Bin.old", false, true},  // no end anchor
      {"C:\\System Volume Information\\tracking.log", false, true},
      {"C:\\Recovery", true, false},
      {"C:\\Recovery\\x", false, true},
      {"D:\\Recovery\\x", true, false},
      {"C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps\\pkg\\MicrosoftEdge.exe", false, true},
      {"C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps\\MicrosoftEdge.exe.bak", true, false},
      {"D:\\Box\\.dropbox.cache\\qebcobkqbgpbzfynfuwbof\\placeholder.abc1", false, true},
      {"D:\\Box\\.DROPBOX.CACHE\\qebcobkqbgpbzfynfuwbof\\placeholder.abc1", true, false},  // case-sensitive
      {"/home/ann/pagefile.sys", true, false},
      // The user's wildcards.
      {"C:\\A\\b.Tmp", false, false},
      {"C:\\A\\b.tmp\\inner", false, false},  // inside an excluded folder
      {"C:\\A\\b.tmpx", true, false},
      {"c:\\x\\y\\cache", false, false},
      {"cache", false, false},
      {"c:\\x\\cached", true, false},
      {"a/b", false, false},
      {"a/x/y/b", false, false},
      {"C:\\Users\\Bob\\Downloads\\f.iso", false, false},
      {"C:\\Users\\Bob\\Documents\\f.iso", true, false},
      {"/srv/xz1.log", false, false},
      {"/srv/az1.log", true, false},
      // The user's regular expressions: as given, case and separators included.
      {"C:\\Temp\\x", false, false},
      {"C:\\temp\\x", true, false},
      {"/home/ann/.cache/f", false, false},
      {"/home/ann/.cached", true, false},
      {"/home/ann/docs/f.txt", true, false},
      // A virtual folder is always allowed.
      {"", true, false},
  };
  for (const auto& c : cases) {
    CaptureStdout();
    bool got = fs.ShouldAllowFile(c.path, &kFile);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(got, c.allowed) << c.path;
    // The announcement repeats the path exactly as passed in, so "E:/hiberfil.sys" keeps its
    // forward slash. A refusal by a user's rule must print nothing.
    EXPECT_EQ(out, c.system ? "Excluding system path '" + std::string(c.path) + "'\n" : "") << c.path;
  }
}

TEST(FilterSet, RulesSeeRewrittenPaths) {
  FilterSet fs = NewFilterSet();
  // The default set would match letter case exactly and write replacements with "/", which would
  // turn the first path into "C:/pagefile.sys" and not the text expected below.
  fs.NameRewrites = rewrite::RewriteRootPathSet::Windows();
  fs.NameRewrites.Add("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy3\\", "C:\\");
  ASSERT_FALSE(fs.AddGMatchExclusions({"c:/keep/out"}));
  CaptureStdout();
  EXPECT_FALSE(fs.ShouldAllowFile("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy3\\pagefile.sys", &kFile));
  EXPECT_EQ(GetCapturedStdout(), "Excluding system path 'C:\\pagefile.sys'\n");
  EXPECT_FALSE(fs.ShouldAllowFile("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy3\\Keep\\Out", &kFile));
  EXPECT_TRUE(fs.ShouldAllowFile("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy3\\Keep\\In", &kFile));
}

// Refusal needs both the name ".DFSFolderLink" and missing file information. The last two checks
// drop one condition each and expect the item to be allowed.
TEST(FilterSet, UnreadableDfsLinksAreRefusedSilently) {
  FilterSet fs = NewFilterSet();
  EXPECT_FALSE(fs.ShouldAllowFile("C:\\Share\\.DFSFolderLink", nullptr));
  EXPECT_FALSE(fs.ShouldAllowFile("/srv/share/.DFSFolderLink", nullptr));
  EXPECT_TRUE(fs.ShouldAllowFile("C:\\Share\\.DFSFolderLink", &kFile));
  EXPECT_TRUE(fs.ShouldAllowFile("C:\\Share\\other", nullptr));
}

// The top is the empty path. It is allowed even though GMatch("", "") is true, so its exemption
// outranks a rule that would match it.
TEST(FilterSet, EmptyWildcardRefusesEverythingButTheTop) {
  FilterSet fs = NewFilterSet();
  ASSERT_FALSE(fs.AddGMatchExclusions({""}));
  EXPECT_FALSE(fs.ShouldAllowFile("/x", &kFile));
  EXPECT_FALSE(fs.ShouldAllowFile("C:\\", &kFile));
  EXPECT_TRUE(fs.ShouldAllowFile("", nullptr));
}

// Rules are taken one by one, and those before a bad one stay: "*.ok" is kept, "[" is refused and
// "*.later" is not added. After an error the set may therefore be partly extended.
TEST(FilterSet, InvalidRulesAreRefusedWhenAdded) {
  FilterSet fs = NewFilterSet();
  Error err = fs.AddGMatchExclusions({"*.ok", "[", "*.later"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "Invalid exclusion pattern '[' (Match: syntax error in pattern)");
  EXPECT_EQ(fs.GMatchExclusions, std::vector<std::string>{"*.ok"});
  // A malformed component is found even where the pattern is longer than the sample.
  EXPECT_TRUE(fs.AddGMatchExclusions({"a/b/c/[z"}));
  EXPECT_TRUE(fs.AddGMatchExclusions({"**/[]"}));

  err = fs.AddRegexExclusions({"ok", "(unclosed", "later"});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "Invalid regular expression '(unclosed' (missing ): (unclosed)");
  EXPECT_EQ(fs.RegexExclusions.size(), 1u);
  EXPECT_EQ(fs.UserFilterCount(), 2u);
}

// A pattern that fails during matching counts as no match, so the item stays in the backup and the
// failure goes to standard error, once for this path.
TEST(FilterSet, MatchErrorsAllowTheItem) {
  FilterSet fs = NewFilterSet();
  fs.GMatchExclusions.push_back("[");  // bypassing the check made when adding
  CaptureStderr();
  EXPECT_TRUE(fs.ShouldAllowFile("/x/y", &kFile));
  EXPECT_EQ(GetCapturedStderr(), "Error processing exclude pattern: Match: syntax error in pattern\n");
}

TEST(GMatch, Grammar) {
  struct Case {
    const char* pattern;
    const char* path;
    bool want;
  } cases[] = {
      {"*.tmp", "c:/a/b.tmp", true},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/x/y/c", false},
      {"**/x/**/y", "p/x/q/r/y/z", true},
      {"**", "anything/at/all", true},
      {"?", "é", true},  // one character, not one byte
      {"[a-c]x", "bx", true},
      {"[^a-c]x", "bx", false},
      {"[^a-c]x", "dx", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"c:\\users\\*", "C:\\Users\\ann", true},  // normalised on both sides
      {"x/./y/../z", "q/x/z", true},              // the pattern is cleaned
      {"a/b/c", "b/c", false},
  };
  for (const auto& c : cases) {
    auto r = GMatch(c.pattern, c.path);
    ASSERT_TRUE(r) << c.pattern << ": " << r.error().Text();
    EXPECT_EQ(*r, c.want) << c.pattern << " ~ " << c.path;
  }
  // A non-empty pattern against an empty path is an error and not a plain "no", whereas two empty
  // texts match.
  auto r = GMatch("x", "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "filter.Match: string is empty");
  EXPECT_TRUE(*GMatch("", ""));
  // The number is the zero-based index of the first "**"; the later one at index 3 is not
  // reported.
  EXPECT_EQ(hasDoubleWildcard({"a", "**", "b", "**"}), (std::pair<bool, size_t>{true, 1}));
}

// The seed is fixed and pick takes a plain remainder, so each run produces the same 4000 pairs and
// a failure can be repeated.
TEST(GMatch, AgreesWithTheGrammarsDefinition) {
  // Small alphabets make matches and near-misses both common.
  std::mt19937 rng(107);
  const char* elements[] = {"a", "b", "*", "?", "[ab]", "[^a]", "[a-b]", "\xc3\xa9", "**"};
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  size_t matched = 0, total = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern;
    size_t comps = 1 + pick(4);
    for (size_t c = 0; c < comps; ++c) {
      if (c) pattern += '/';
      if (pick(5) == 0) {
        pattern += "**";
        continue;
      }
      // Elements are added whole, so each bracket is closed and GMatch has to accept the pattern.
      size_t n = 1 + pick(5);
      for (size_t k = 0; k < n; ++k) pattern += elements[pick(8)];
    }
    std::string path;
    // There is at least one component of at least one character, so the path is never empty, which
    // GMatch would report as an error. The byte 0xFF is never valid UTF-8 and makes both matchers
    // deal with broken text.
    size_t pcomps = 1 + pick(5);
    for (size_t c = 0; c < pcomps; ++c) {
      if (c) path += '/';
      size_t n = 1 + pick(6);
      const char* chars[] = {"a", "b", "c", "\xc3\xa9", "\xff"};
      for (size_t k = 0; k < n; ++k) path += chars[pick(5)];
    }
    auto got = GMatch(pattern, path);
    ASSERT_TRUE(got) << pattern;
    bool want = tests::support::wildcard::Matches(pattern, path);
    EXPECT_EQ(*got, want) << pattern << " ~ " << path;
    matched += want, ++total;
  }
  // Both answers were exercised often.
  EXPECT_GT(matched, total / 10);
  // Of 4000 pairs, more than 400 and fewer than 3600 must match; otherwise a matcher that nearly
  // always gave one answer could pass.
  EXPECT_LT(matched, total - total / 10);
}

TEST(GMatch, RepeatedWildcardsStayCheap) {
  // Each of these took exponential time in the name's or the path's length when every
  // "*" and "**" was tried at every position in turn.
  const std::string name(255, 'a');
  struct Case {
    std::string pattern;
    std::string path;
    bool want;
  } cases[] = {
      {"*a*a*a*a*a*a*a*a*a*a*a*ab", name, false},
      {"*a*a*a*a*a*a*a*a*a*a*a*a", name, true},
      {std::string(1000, '*') + "b", name, false},
      {std::string(1000, '*'), name, true},
      {"?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*b", "x/" + name, false},
  };
  for (const auto& c : cases) {
    auto r = GMatch(c.pattern, c.path);
    ASSERT_TRUE(r) << c.pattern;
    EXPECT_EQ(*r, c.want) << c.pattern;
  }
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "a/";
  deep += "a";
  std::string doubles;
  for (int i = 0; i < 40; ++i) doubles += "**/a/";
  auto r = GMatch(doubles + "b", deep);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  r = GMatch(doubles + "a", deep);
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  // A later "**" may take more components than the first would leave it room for.
  EXPECT_TRUE(*GMatch("a/**/b/**", "a/x/x/b"));
}

// The bound is inclusive: 4096 stars are accepted and one more is refused.
TEST(GMatch, OverlongPatternsAreRefusedWithTheirBound) {
  FilterSet fs = NewFilterSet();
  std::string longest(kMaxPatternBytes, '*');
  EXPECT_FALSE(fs.AddGMatchExclusions({longest}));
  std::string over = longest + "*";
  Error err = fs.AddGMatchExclusions({over});
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "Invalid exclusion pattern '" + over + "' (pattern longer than 4096 bytes)");
  EXPECT_EQ(ExclusionPatternProblem(over), "pattern longer than 4096 bytes");
}

// Whole components are compared, so "a/b" is no prefix of "a/bc". Letter case counts, and equal
// paths are prefixes of each other.
TEST(PathHasPrefix, Components) {
  EXPECT_TRUE(PathHasPrefix("a/b/c", "a/b"));
  EXPECT_TRUE(PathHasPrefix("a/b", "a/b"));
  EXPECT_FALSE(PathHasPrefix("a/bc", "a/b"));
  EXPECT_FALSE(PathHasPrefix("a", "a/b"));
  EXPECT_FALSE(PathHasPrefix("A/b", "a/b"));
}

}  // namespace
}  // namespace engine1::filter
