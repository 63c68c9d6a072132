#include "engine1_cmd/tasks/search/search.h"

#include <gtest/gtest.h>

namespace engine1_cmd::tasks::search {
namespace {

TEST(SearchMatcher, EachModeOnNames) {
  struct Case {
    std::string filename;
    bool byregex, exactmatch, caseignore;
    std::string name;
    bool want;
  };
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
  dir.Size = 99;
  r = ToSearchResult(parents, dir);
  EXPECT_EQ(r.Path, "C:/Users/docs");
  EXPECT_EQ(r.Mode, "drwxr-x---");
  EXPECT_EQ(r.Size, 0u);  // counts unknown
  dir.DirRecursiveCountKnown = true;
  dir.DirRecursiveBytes = 1234;
  EXPECT_EQ(ToSearchResult(parents, dir).Size, 1234u);
}

}  // namespace
}  // namespace engine1_cmd::tasks::search
