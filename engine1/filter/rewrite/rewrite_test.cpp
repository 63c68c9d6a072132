#include "engine1/filter/rewrite/rewrite.h"

#include <gtest/gtest.h>

namespace engine1::filter::rewrite {
namespace {

TEST(RewriteRootPathSet, EmptySetKeepsPaths) {
  auto set = RewriteRootPathSet::Windows();
  EXPECT_TRUE(set.Empty());
  EXPECT_EQ(set.Apply("C:\\Data\\x"), "C:\\Data\\x");
  EXPECT_EQ(set.Apply(""), "");
}

TEST(RewriteRootPathSet, AddNormalisesAndKeepsLongestFirst) {
  auto set = RewriteRootPathSet::Windows();
  set.Add("C:\\Data", "E:/Copy");
  set.Add("C:\\Data\\Sub", "F:\\Other");
  set.Add("X:", "Y:");
  ASSERT_EQ(set.Paths.size(), 3u);
  EXPECT_FALSE(set.Empty());
  EXPECT_EQ(set.Paths[0], (rewriteRootPath{"c:/data/sub", "F:\\Other"}));
  EXPECT_EQ(set.Paths[1], (rewriteRootPath{"c:/data", "E:\\Copy"}));
  EXPECT_EQ(set.Paths[2], (rewriteRootPath{"x:", "Y:"}));
}

TEST(RewriteRootPathSet, Apply) {
  auto set = RewriteRootPathSet::Windows();
  set.Purport("c:/data", "E:\\Copy");
  set.Purport("c:/data/sub", "F:\\Other");
  set.Purport("\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\", "C:\\");
  set.Purport("g:\\", "H:\\Root\\");
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"C:\\Data\\Sub\\x", "F:\\Other\\x"},  // longest rule first
      {"C:\\Data\\y", "E:\\Copy\\y"},
      {"C:\\DATA\\Yes", "E:\\Copy\\Yes"},  // the find is case-insensitive, the rest keeps its case
      {"C:\\Data", "E:\\Copy\\"},          // a whole-path match gains one separator
      {"C:/Data/z", "E:\\Copy\\/z"},       // the rest keeps its own separators
      // Whole components only: neither rule applies inside a longer name.
      {"C:\\Database\\z", "C:\\Database\\z"},
      {"C:\\Data\\Subway", "E:\\Copy\\Subway"},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy5\\pagefile.sys", "C:\\pagefile.sys"},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy50\\pagefile.sys",
       "\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy50\\pagefile.sys"},
      {"G:\\a", "H:\\Root\\a"},  // both sides have the separator: one is kept
      {"D:\\Data\\x", "D:\\Data\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(set.Apply(c.in), c.want) << c.in;
}

TEST(RewriteRootPathSet, NonAsciiCaseFolding) {
  auto set = RewriteRootPathSet::Windows();
  set.Add("C:\\ÜBUNG", "D:\\Ü");
  EXPECT_EQ(set.Paths[0].FindNormalised, "c:/übung");
  EXPECT_EQ(set.Apply("c:\\Übung\\Straße"), "D:\\Ü\\Straße");
  EXPECT_EQ(set.Apply("c:\\Übungen"), "c:\\Übungen");
}

TEST(RewriteRootPathSet, JsonFlagValue) {
  // The job's form of the flag value; rules and order are taken as given.
  auto set = ParseRewriteRootPathSet(R"({"p":[{"f":"c:/a","t":"X:\\"},{"f":"c:/a/longer","t":"Y:"}]})", '\\');
  ASSERT_TRUE(set) << set.error().Text();
  ASSERT_EQ(set->Paths.size(), 2u);
  EXPECT_EQ(set->Paths[0].FindNormalised, "c:/a");
  EXPECT_EQ(set->Apply("C:\\a\\longer\\f"), "X:\\longer\\f");
  auto text = MarshalRewriteRootPathSet(*set);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"p":[{"f":"c:/a","t":"X:\\"},{"f":"c:/a/longer","t":"Y:"}]})");
  EXPECT_FALSE(ParseRewriteRootPathSet(R"({"p":[{"f":1}]})"));
  EXPECT_FALSE(ParseRewriteRootPathSet("{"));
}

// The flag carries the user's paths to the engine: a name that is not UTF-8 stays that
// name, and the snapshot shows the file under it, not under one with U+FFFD.
TEST(RewriteRootPathSet, JsonFlagValueKeepsBytesThatAreNotUTF8) {
  RewriteRootPathSet set;
  set.Add("/tmp/snap/data\xff", "/data/q\xff");
  set.Add("/tmp/snap/other", "/data/\xc3");
  auto text = MarshalRewriteRootPathSet(set);
  ASSERT_TRUE(text) << text.error().Text();
  auto back = ParseRewriteRootPathSet(*text);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(*back, set);
  EXPECT_EQ(back->Apply("/tmp/snap/data\xff/f"), "/data/q\xff/f");
}

TEST(RewriteRootPathSet, LinuxPaths) {
  RewriteRootPathSet set;  // the platform's separator
  set.Add("/run/snap/3/home", "/home");
  set.Add("/tmp/x", "/srv/y/");
  EXPECT_EQ(set.Paths[0].Replace, "/home");
  EXPECT_EQ(set.Apply("/run/snap/3/home/ann/f"), "/home/ann/f");
  EXPECT_EQ(set.Apply("/run/snap/3/home"), "/home/");
  EXPECT_EQ(set.Apply("/run/snap/3/homes/f"), "/run/snap/3/homes/f");
  EXPECT_EQ(set.Apply("/tmp/x/a"), "/srv/y/a");
}

// Linux names differ by case alone: two folders of a shadow-copy run, one rule each.
TEST(RewriteRootPathSet, LinuxFindTextsKeepTheirCase) {
  RewriteRootPathSet set;
  set.Purport("/snap/1/d/Data", "/d/Data");
  set.Purport("/snap/1/d/data", "/d/data");
  EXPECT_EQ(set.Paths[0].FindNormalised, "/snap/1/d/Data");
  EXPECT_EQ(set.Apply("/snap/1/d/Data/f"), "/d/Data/f");
  EXPECT_EQ(set.Apply("/snap/1/d/data/f"), "/d/data/f");
  EXPECT_EQ(set.Apply("/snap/1/d/DATA/f"), "/snap/1/d/DATA/f");
  EXPECT_EQ(set.Apply("/SNAP/1/d/data"), "/SNAP/1/d/data");
  // What the flag carries is matched the same way after the round trip.
  auto back = ParseRewriteRootPathSet(MarshalRewriteRootPathSet(set).value());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Apply("/snap/1/d/data/f"), "/d/data/f");
  EXPECT_EQ(back->Apply("/snap/1/d/Data/f"), "/d/Data/f");
}

}  // namespace
}  // namespace engine1::filter::rewrite
