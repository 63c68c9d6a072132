/*
 * Checks the process lookup against real processes: the test program itself, and a child followed
 * from its end until it is reaped. The other tests cover the ID parser and the action that joins
 * parsing, lookup and JSON output, with a temporary file in place of standard output.
 */
#include "quarnc/tasks/checkprocess/checkprocess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace quarnc::tasks::checkprocess {
namespace {

// Reads the same kind of /proc link as Lookup, so the expected name holds whatever the test
// program is called.
std::string OwnExeName() { return std::filesystem::read_symlink("/proc/self/exe").filename(); }

TEST(CheckProcess, LooksUpRunningAndEndedProcesses) {
  auto self = Lookup(getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(*self, (ProcessCheckResponse{getpid(), true, OwnExeName()}));

  pid_t child = fork();
  // _exit skips the exit handlers and stdio buffers that the child inherited from the test
  // program.
  if (child == 0) _exit(0);
  // Ended but not yet waited for: its ID is taken, but it runs no more (and holds no
  // vault lock); a killed engine whose parent went with it stays so until it is reaped.
  siginfo_t info{};
  // WNOWAIT waits for the child's end but leaves it unreaped, so the next lookup surely meets a
  // zombie.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  auto ended = Lookup(child);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (ProcessCheckResponse{child, false, ""}));
  // Reaping removes the /proc entry, so the same answer now comes from finding no entry.
  waitpid(child, nullptr, 0);
  auto gone = Lookup(child);
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, (ProcessCheckResponse{child, false, ""}));

  auto neg = Lookup(-5);
  ASSERT_TRUE(neg);
  EXPECT_EQ(*neg, (ProcessCheckResponse{-5, false, ""}));
}

TEST(CheckProcess, ParsesDecimalIDsOnly) {
  struct Case {
    const char* in;
    bool ok;
    // The lowest value fits because digits are summed as a negative number; the same digits
    // without the minus are out of range.
    int64_t want;
  } cases[] = {
      {"4242", true, 4242}, {"-7", true, -7}, {"+12", true, 12}, {"0", true, 0},
      {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0}, {"", false, 0}, {" 1", false, 0}, {"1 ", false, 0},
      {"12a", false, 0}, {"-", false, 0}, {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    auto r = ParseProcessID(c.in);
    EXPECT_EQ(r.has_value(), c.ok) << c.in;
    if (r && c.ok) {
      EXPECT_EQ(*r, c.want) << c.in;
    }
  }
  EXPECT_EQ(ParseProcessID("abc").error().Text(), "parsing \"abc\": invalid syntax");
}

std::string RunAction(std::string_view extra, Error* err) {
  std::FILE* f = std::tmpfile();
  *err = CheckProcess(lib::context::Context::Background(), extra, f);
  std::rewind(f);
  std::string out;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

TEST(CheckProcess, ActionPrintsOneJSONLine) {
  Error err;
  EXPECT_EQ(RunAction(std::to_string(getpid()), &err),
            "{\"PID\":" + std::to_string(getpid()) + ",\"PIDInUse\":true,\"BinaryName\":\"" +
                OwnExeName() + "\"}\n");
  EXPECT_FALSE(err);
  EXPECT_EQ(RunAction("-1", &err), "{\"PID\":-1,\"PIDInUse\":false,\"BinaryName\":\"\"}\n");
  EXPECT_FALSE(err);
  // Parsing fails before anything is written, so the file stays empty.
  EXPECT_EQ(RunAction("", &err), "");
  EXPECT_TRUE(err);

  // The handler is a template that reads only ProcessQuery, so this one field is enough.
  struct Args {
    std::string ProcessQuery;
  };
  EXPECT_TRUE(TaskCheckProcess(lib::context::Context::Background(), Args{"nope"}));
}

TEST(CheckProcess, NamesAreEscapedInJSON) {
  EXPECT_EQ((ProcessCheckResponse{1, true, "a\"b\\<&>\x01"}).ToJSON(),
            "{\"PID\":1,\"PIDInUse\":true,\"BinaryName\":\"a\\\"b\\\\\\u003c\\u0026\\u003e\\u0001\"}");
}

}  // namespace
}  // namespace quarnc::tasks::checkprocess
