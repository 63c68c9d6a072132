// The crash report of a faulting process: two lines on standard error (the translated
// crash line and the encrypted report), exit code 255, and a report that support can
// decrypt with the crash-report key.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/protecttrace/protecttrace.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/crypto/primitives.h"

namespace {

// The code stays -1 unless the child exits normally, so death by a signal cannot be mistaken for
// exit code 255.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Without the environment override, the directory is found from the running test:
// /b/tests/crash_report_test loses its file name and its directory, leaving /b, and the helper is
// then /b/tests/helpers/crash_helper.
std::string Helper() {
  const char* d = std::getenv("QUARN_TEST_BIN_DIR");
  std::string dir = d ? d : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  return dir + "/tests/helpers/crash_helper";
}

// Takes over the descriptor and closes it. The loop ends only at end of file or on a read error,
// so it blocks while any process still holds the write end open.
std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
  ::close(fd);
  return s;
}

// The map is the child's entire environment. Nothing is inherited, so a language or key set for
// the test run cannot change the result.
Outcome RunHelper(const std::string& mode, const std::map<std::string, std::string>& env) {
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  std::vector<std::string> envs;
  // These strings must outlive the fork, because envp holds pointers into them until execve
  // replaces the child.
  for (auto& [k, v] : env) envs.push_back(k + "=" + v);
  const std::string bin = Helper();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Descriptors 1 and 2 now refer to the pipes, so the four originals are no longer needed in
    // the child.
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    std::vector<char*> argv{const_cast<char*>(bin.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(bin.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent's write ends have to be closed before this point, or ReadAll would never see end of
  // file.
  Outcome o;
  // Standard error is small; read it after standard output has ended.
  o.out = ReadAll(out[0]);
  o.err = ReadAll(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// A final newline adds no empty element, so "a\nb" and "a\nb\n" both give two lines, but an empty
// line in the middle is kept and counts.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

const char* kEnglish = "Crashed! Please submit the following report to your support representative.";

// The helper's fault in a protected task, as the two lines on standard error with the
// built-in key; the decrypted report, or "" after reporting the failure.
std::string BuiltInKeyReport(const std::string& mode) {
  // The child runs with an empty environment, so the variable is cleared in this process too;
  // CrashReportKey() below must yield the key the child used.
  unsetenv(lib::protecttrace::kCrashReportKeyEnv);
  Outcome o = RunHelper(mode, {});
  EXPECT_EQ(o.code, 255);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(o.err.ends_with("\n"));
  auto lines = Lines(o.err);
  // ASSERT macros need a function returning void, so this one records the failure and returns ""
  // itself, before lines[1] could be read out of range.
  if (lines.size() != 2u) {
    ADD_FAILURE() << o.err;
    return "";
  }
  EXPECT_EQ(lines[0], kEnglish);
  auto report = libquarn::crypto::DecryptString(lines[1], lib::protecttrace::CrashReportKey().value(),
                                                libquarn::crypto::kFormatMethodB);
  if (!report) {
    ADD_FAILURE() << report.error().Text();
    return "";
  }
  EXPECT_TRUE(report->starts_with("index out of range [7] with length 3\n")) << *report;
  return *report;
}

TEST(CrashReport, FaultInProtectedTaskPrintsEncryptedReportAndExits255) {
  const std::string report = BuiltInKeyReport("panic");
  ASSERT_FALSE(report.empty());
  // The trace names the faulting function and its source line, innermost first.
  size_t faulty = report.find("FaultyIndexing");
  // The search for the source line starts at the function's name, so a match earlier in the trace
  // does not count.
  ASSERT_NE(faulty, std::string::npos) << report;
  EXPECT_NE(report.find("crash_helper.cpp:", faulty), std::string::npos) << report;
  EXPECT_EQ(report.find("Panic"), std::string::npos) << "raising helpers are left out:\n" << report;
}

// While output is held in memory, the crash lines still reach the real standard error;
// what was held is dropped with the process.
TEST(CrashReport, FaultWhileOutputIsHeldReachesTheRealStandardError) {
  // The helper function already requires standard output to be empty, which is what shows that the
  // held text was dropped.
  EXPECT_FALSE(BuiltInKeyReport("held").empty());
}

TEST(CrashReport, ConfiguredKeyEncryptsTheReport) {
  // Thirty-two hex digits decode to a 16-byte key. Only the child receives it through the
  // environment; the test decodes it separately to decrypt.
  const std::string hex = "00112233445566778899aabbccddeeff";
  Outcome o = RunHelper("exception", {{lib::protecttrace::kCrashReportKeyEnv, hex}});
  EXPECT_EQ(o.code, 255);
  auto lines = Lines(o.err);
  ASSERT_EQ(lines.size(), 2u) << o.err;
  std::string key = libquarn::crypto::HexDecode(hex).value();
  auto report = libquarn::crypto::DecryptString(lines[1], key, libquarn::crypto::kFormatMethodB);
  ASSERT_TRUE(report) << report.error().Text();
  // This is the text libstdc++ gives when vector::at() is out of range, so the expectation is tied
  // to that library.
  EXPECT_TRUE(report->starts_with("vector::_M_range_check")) << *report;
  unsetenv(lib::protecttrace::kCrashReportKeyEnv);
  auto with_built_in = libquarn::crypto::DecryptString(lines[1], lib::protecttrace::CrashReportKey().value(),
                                                       libquarn::crypto::kFormatMethodB);
  // Decrypting with the wrong key may either fail or return other bytes; both show that the
  // configured key was used.
  EXPECT_TRUE(!with_built_in || *with_built_in != *report);
}

TEST(CrashReport, CrashLineIsTranslatedOnlyWhereTheCatalogueHasIt) {
  const std::map<std::string, std::string> want = {
      {"hr_HR", "Rušenje! Molimo pošaljite sljedeće izvješće svom predstavniku podrške."},
      {"ru_RU", "Сбой! Пожалуйста, отправьте следующий отчёт представителю службы поддержки."},
      {"de_DE", kEnglish},
      {"en_US", kEnglish},
  };
  // de_DE is the case of a language without a translation: it must get the English line rather
  // than an empty one.
  for (const auto& [lang, line] : want) {
    Outcome o = RunHelper("panic", {{"QUARN_LANG", lang}});
    EXPECT_EQ(o.code, 255) << lang;
    auto lines = Lines(o.err);
    ASSERT_EQ(lines.size(), 2u) << lang << ": " << o.err;
    EXPECT_EQ(lines[0], line) << lang;
  }
}

TEST(CrashReport, UnusableKeyFallsBackToThePlainFaultLine) {
  Outcome o = RunHelper("panic", {{lib::protecttrace::kCrashReportKeyEnv, "not-hex"}});
  EXPECT_EQ(o.code, 255);
  // With a key that does not decode, the second line is the fault message in plain text, and the
  // exit code and first line stay as they were.
  EXPECT_EQ(Lines(o.err), (std::vector<std::string>{kEnglish, "[Error] index out of range [7] with length 3"}));
}

TEST(CrashReport, NormalEndWritesNothing) {
  Outcome o = RunHelper("ok", {});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "done\n");
  EXPECT_EQ(o.err, "");
}

}  // namespace
