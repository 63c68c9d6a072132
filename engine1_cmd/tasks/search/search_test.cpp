/*
 * Exercises the three steps a name search goes through: choosing a matcher from the flags, walking
 * the trees below a root, and shaping a hit for output. The matcher and the output form are
 * checked on plain values. The walk runs against a fake repository filled with a chain of nested
 * folders, and its hits and warnings are collected through callbacks. The tests share no state, so
 * they can run in any order.
 */
#include "engine1_cmd/tasks/search/search.h"

#include <gtest/gtest.h>

#include "engine1/tree.h"
#include "tests/support/fake_repo.h"

namespace engine1_cmd::tasks::search {
namespace {

TEST(SearchMatcher, EachModeOnNames) {
  struct Case {
    std::string filename;
    bool byregex, exactmatch, caseignore;
    std::string name;
    bool want;
  };
  // A regular expression wins over the other two flags: "^a$" with all three set still rejects
  // "A", because caseignore is not passed on to the expression. An empty name matches everything
  // in the substring modes, since it is found at position 0. The "ÄBC" rows need lowering by
  // Unicode character; an ASCII-only one would leave "Ä" unequal to "ä".
  const Case cases[] = {
      {"a", true, false, false, "cat", true},       {"^a$", true, true, true, "cat", false},
      {"^a$", true, false, false, "a", true},       {"^a$", true, true, true, "A", false},
      {"", true, false, false, "x", true},          {"", false, false, false, "x", true},
      {"", false, false, true, "x", true},          {"A.TXT", false, false, true, "a.txt", true},
      {"A.TXT", false, false, false, "a.txt", false}, {"a.t", false, true, false, "a.txt", false},
      {"a.txt", false, true, false, "a.txt", true}, {"A.txt", false, true, true, "a.TXT", true},
      {"A.tx", false, true, true, "a.TXT", false},  {"ÄBC", false, false, true, "xäbcx", true},
      {"ÄBC", false, false, false, "xäbcx", false},
  };
  for (const Case& c : cases) {
    auto m = ChooseMatcher(c.filename, c.byregex, c.exactmatch, c.caseignore);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)(c.name), c.want) << c.filename << " / " << c.name;
  }
  auto bad = ChooseMatcher("a(", true, false, false);
  ASSERT_FALSE(bad);
  // rfind with position 0 can only match at the start, so this is a prefix check; the rest is the
  // regex library's own wording.
  EXPECT_EQ(bad.error().Text().rfind("error parsing regexp: ", 0), 0u);
}

TEST(SearchHit, PathSizeAndModeOfHits) {
  engine1::Node top;
  top.Name = "a.txt";
  top.Type = "file";
  top.Size = 7;
  SearchResult r = ToSearchResult({}, top);
  EXPECT_EQ(r.Path, "a.txt");
  EXPECT_EQ(r.Mode, "----------");
  EXPECT_EQ(r.Size, 7u);

  const std::vector<std::string> parents{"C:", "Users"};
  engine1::Node dir;
  dir.Name = "docs";
  dir.Type = "dir";
  dir.Mode = 0x80000000u | 0750;
  // A folder's own Size must not reach the result: 99 is ignored, and 0 is given until the
  // recursive count is known.
  dir.Size = 99;
  r = ToSearchResult(parents, dir);
  EXPECT_EQ(r.Path, "C:/Users/docs");
  EXPECT_EQ(r.Mode, "drwxr-x---");
  EXPECT_EQ(r.Size, 0u);  // counts unknown
  dir.DirRecursiveCountKnown = true;
  dir.DirRecursiveBytes = 1234;
  EXPECT_EQ(ToSearchResult(parents, dir).Size, 1234u);
}

// A chain of folders far deeper than any file system nests, each holding a file "x": the
// search looks into 4,096 levels of folders below the root's entries, says once that
// the folder beyond lies too deep, and finds the "x" of every level it looked into.
TEST(SearchForFile, GoesNoDeeperThan4096Levels) {
  using lib::context::Context;
  tests::support::FakeRepo repo;
  auto save = [&](const engine1::Tree& t) {
    // Kept in a local because the span below only views its bytes.
    auto blob = engine1::EncodeTreeBlob(t);
    return *repo.SaveBlob_UnknownID(Context::Background(), engine1::TreeBlob,
                                    std::span(reinterpret_cast<const uint8_t*>(blob->data()), blob->size()), true);
  };
  auto node = [](std::string name, std::string type) {
    auto n = std::make_shared<engine1::Node>();
    n->Name = std::move(name);
    n->Type = std::move(type);
    if (n->Type == "file") n->Content.emplace();
    return n;
  };
  engine1::Tree inner;
  ASSERT_FALSE(inner.Insert(node("x", "file")));
  engine1::ID below = save(inner);
  // Built from the innermost folder outwards, since a parent needs its child's ID; the last one
  // saved is the root.
  for (int i = 0; i < 6000; i++) {
    engine1::Tree t;
    auto d = node("d", "dir");
    d->Subtree = below;
    ASSERT_FALSE(t.Insert(d));
    ASSERT_FALSE(t.Insert(node("x", "file")));
    below = save(t);
  }
  repo.Flush();

  auto match = ChooseMatcher("x", false, true, false);
  ASSERT_TRUE(match);
  size_t hits = 0, deepest = 0;
  std::vector<std::string> warnings;
  Error e = SearchForFile(
      Context::Background(), repo, below, *match, {},
      [&](const std::vector<std::string>& parents, const engine1::Node&) {
        hits++;
        deepest = std::max(deepest, parents.size());
      },
      [&](const std::string& line) { warnings.push_back(line); });
  ASSERT_FALSE(e) << e.Text();
  // The root's own "x" and one in each of the 4,096 folders looked into.
  EXPECT_EQ(hits, 4097u);
  EXPECT_EQ(deepest, 4096u);
  // The root's entries count as depth 1, so the folder met at depth 4097 is skipped with a
  // warning, not an error.
  EXPECT_EQ(warnings, std::vector<std::string>{"Folder 'd' lies deeper than 4096 levels"});
}

}  // namespace
}  // namespace engine1_cmd::tasks::search
