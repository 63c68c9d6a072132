#include "quarnc/process/bash/bash.h"

#include <gtest/gtest.h>

namespace quarnc::process::bash {
namespace {

TEST(EscapeArg, QuotesForAPosixShell) {
  EXPECT_EQ(EscapeArg(""), "''");
  EXPECT_EQ(EscapeArg("'"), "''\"'\"''");
  EXPECT_EQ(EscapeArg("'").size(), 7u);
  EXPECT_EQ(EscapeArg("a b$c\n`d`"), "'a b$c\n`d`'");
  EXPECT_EQ(EscapeArg("it's"), "'it'\"'\"'s'");
}

// The quoted word, read back by a real shell, is the text itself.
TEST(EscapeArg, RoundTripsThroughSh) {
  const std::string text = "x'y \"z\" $HOME \\ `id`\nline2 ''";
  std::string cmd = "printf %s " + EscapeArg(text);
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(out, text);
}

}  // namespace
}  // namespace quarnc::process::bash
