#include "quarnc/tasks/profile/engineaccess.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::profile {
namespace {

TEST(DiagnosticParams, LineForms) {
  struct Case {
    const char* form;
    std::string value;
    std::string line;
  } cases[] = {
      {"bash", "plain", "export N='plain'\n"},
      {"bash", "it's", "export N='it'\"'\"'s'\n"},
      {"bash", "", "export N=''\n"},
      {"", "a b&c", "N=a b&c\n"},
      {"Bash", "x", "N=x\n"},
      {"CMD", "x", "N=x\n"},
      {"cmd", "", "set \"N=\"\n"},
      // Inside the quotes the command interpreter takes & | < > as text.
      {"cmd", "a&b|c<d>e^f", "set \"N=a&b|c<d>e^f\"\n"},
      // A quote in the value leaves the quoted part; what follows until the next quote
      // has its operators escaped.
      {"cmd", R"({"P":"x&y|z"})", "set \"N={\"P\":\"x^&y^|z\"}\"\n"},
      {"cmd", R"(a"&calc&")", "set \"N=a\"^&calc^&\"\"\n"},
      {"cmd", R"(a"(b)<c>^)", "set \"N=a\"^(b^)^<c^>^^\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.value);
    EXPECT_EQ(FormatParams({{"N", c.value}}, c.form), c.line);
  }
}

TEST(DiagnosticParams, OneLinePerVariable) {
  EXPECT_EQ(FormatParams({{"A", "1"}, {"B", ""}}, ""), "A=1\nB=\n");
  EXPECT_EQ(FormatParams({}, "bash"), "");
}

}  // namespace
}  // namespace quarnc::tasks::profile
