/*
 * Checks the exact bytes the default logger puts on each stream, then that a replacement gets both
 * levels in order.
 */
#include "lib/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lib::log {
namespace {

TEST(Log, InfoGoesToStdoutWarnToStderrWithoutPrefix) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // An empty message still ends in a newline, which is the first character expected in out.
  Info("");
  Info("connected");
  Warn("lost connection: x");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "\nconnected\n");
  EXPECT_EQ(err, "lost connection: x\n");
}

struct Recorder : Logger {
  std::vector<std::string> lines;
  void Info(std::string_view m) override { lines.push_back("I " + std::string(m)); }
  void Warn(std::string_view m) override { lines.push_back("W " + std::string(m)); }
};

TEST(Log, ReplacedLoggerReceivesBothLevels) {
  auto r = std::make_shared<Recorder>();
  SetLogger(r);
  Info("a");
  Warn("b");
  // Restores the default, so the recorder does not stay installed for later tests.
  SetLogger(nullptr);
  EXPECT_EQ(r->lines, (std::vector<std::string>{"I a", "W b"}));
}

}  // namespace
}  // namespace lib::log
