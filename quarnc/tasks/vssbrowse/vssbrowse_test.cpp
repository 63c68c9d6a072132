/*
 * Tests the parts of the VSS browse that work on plain data, the listing parser and the browse
 * output, so no snapshot or writer is needed.
 */
#include "quarnc/tasks/vssbrowse/vssbrowse.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::vssbrowse {
namespace {

TEST(VssComponentListing, LinesCommentsAndMalformedListings) {
  std::vector<VSSComponentEntry> entries;
  // The entry already present shows that the parser appends and does not clear.
  std::vector<std::string> comments{"from the library"};
  // The empty line is skipped, the bare "#" becomes an empty comment, and the number 1 in the last
  // line passes because the first element is not checked.
  ASSERT_FALSE(ParseComponentListing({"#  # word", "", R"(["w","\\a","b","VSS_CT_DATABASE",true])", "#",
                                      R"([1,"p","n","VSS_CT_FILEGROUP",false])"},
                                     entries, comments));
  EXPECT_EQ(comments, (std::vector<std::string>{"from the library", "word", ""}));
  EXPECT_EQ(entries, (std::vector<VSSComponentEntry>{{"\\a", "b", "VSS_CT_DATABASE", true},
                                                     {"p", "n", "VSS_CT_FILEGROUP", false}}));

  const char* malformed[] = {
      "component",                                     // neither comment nor array
      R"(["w","p","n","VSS_CT_DATABASE","true"])",     // the flag as a text
      R"(["w","p","n","VSS_CT_DATABASE"])",            // four elements
      R"(["w","p","n","VSS_CT_DATABASE",true,true])",  // six
      R"(["w",1,"n","VSS_CT_DATABASE",true])",         // a number as the path
  };
  for (const char* line : malformed) {
    std::vector<VSSComponentEntry> e;
    std::vector<std::string> c;
    EXPECT_EQ(ParseComponentListing({line}, e, c).Text(), "Malformed data from component browser") << line;
  }
  std::vector<VSSComponentEntry> e;
  std::vector<std::string> c;
  // Starts with '[' and so reaches the JSON parser, whose own error must come through.
  Error err = ParseComponentListing({"[\"w\","}, e, c);
  ASSERT_TRUE(err);
  EXPECT_NE(err.Text(), "Malformed data from component browser");
}

TEST(VssComponentListing, BrowseOutputSortsWritersByDisplayName) {
  // Names and identifiers are chosen to disagree: map order would give C, b, A and a
  // case-sensitive sort A, C, b, while the expected order is A, b, C.
  VSSComponentBrowseResult r;
  r.AddComment("first");
  r.Content["{b}"] = VSSWriterInfo{"b", {{"p", "n", "VSS_CT_DATABASE", true}}};
  r.Content["{a}"] = VSSWriterInfo{"C", {}};
  r.Content["{c}"] = VSSWriterInfo{"A", {}};
  EXPECT_EQ(FormatBrowseResult(r),
            "# first\n[\"{c}\",\"A\"]\n[\"{b}\",\"b\"]\n[\"{b}\",\"p\",\"n\",\"VSS_CT_DATABASE\",true]\n"
            "[\"{a}\",\"C\"]\n");
}

}  // namespace
}  // namespace quarnc::tasks::vssbrowse
