#include "sablefin/options/options.h"

#include <gtest/gtest.h>

#include "sablefin/platform/test_streams.h"

namespace sablefin::options {
namespace {

TEST(PasswordLine, UpToTheLineFeedAndNotAByteMore) {
  struct {
    std::string input, password, unread;
  } cases[] = {
      {"s3cret\nnext", "s3cret", "next"},
      {"s3cret\r\nnext\n", "s3cret", "next\n"},
      {"a\rb\n", "a\rb", ""},  // only a carriage return right before the line feed goes
      {"no line feed", "no line feed", ""},
      {"", "", ""},
      {"\n\n", "", "\n"},
      {"p\xC3\xA4ss\n", "p\xC3\xA4ss", ""},
  };
  for (const auto& c : cases) {
    testing::Source in(c.input);
    EXPECT_EQ(winsys::ToUtf8(ReadPasswordLine(in)), c.password) << c.input;
    EXPECT_EQ(in.Unread(), c.unread) << c.input;
  }
}

TEST(Parse, LaterOptionsOverrideEarlierOnes) {
  testing::Capture cap;
  auto c = Parse({u"--instance", u"A", u"--full", u"--log-notrunc", u"--list", u"--backup", u"--instance", u"B",
                  u"--authmode", u"native", u"--authmode", u"windows", u"--database", u"d"},
                 *cap.console);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->options.instance, u"B");
  EXPECT_EQ(c->options.database, u"d");
  EXPECT_EQ(c->options.backupMode, BackupMode::kLogNoTruncate);
  EXPECT_EQ(c->mode, RunMode::kBackup);
  EXPECT_EQ(c->options.authMode, AuthMode::kWindows);
  EXPECT_TRUE(c->authModeGiven);
  EXPECT_FALSE(c->usernameGiven);
}

}  // namespace
}  // namespace sablefin::options
