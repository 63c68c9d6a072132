/*
 * Checks the JSON lines that Log appends to the file named by the environment variable: the job
 * prefix, the quoting, the type names and the severities that write nothing.
 */
#include "quarnc/tasks/windowseventlog/windowseventlog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace quarnc::tasks::windowseventlog {
namespace {

TEST(EventLog, TextTypeAndSeverityFilter) {
  tests::support::TempDir tmp{"evlog"};
  std::string file = tmp / "events.jsonl";
  setenv(kEnvFile, file.c_str(), 1);
  Log(kJobLogLine, "job-1", "disk \"C:\" is slow", "W");
  Log(kDelegate, "", "message alone", "I");
  // Neither "X" nor the empty severity is known, so the five calls leave three lines, in call
  // order.
  Log(kJobLogLine, "job-1", "not written", "X");
  Log(kJobFinished, "job-1", "Finished", "");
  Log(kJobFinished, "job-1", "Finished", "E");
  unsetenv(kEnvFile);
  EXPECT_EQ(tests::support::ReadWhole(file),
            "{\"ID\":52,\"Type\":\"warning\",\"Source\":\"torvik.exe\",\"Text\":\"job-1: disk \\\"C:\\\" is slow\"}\n"
            "{\"ID\":55,\"Type\":\"information\",\"Source\":\"torvik.exe\",\"Text\":\"message alone\"}\n"
            "{\"ID\":51,\"Type\":\"error\",\"Source\":\"torvik.exe\",\"Text\":\"job-1: Finished\"}\n");
}

}  // namespace
}  // namespace quarnc::tasks::windowseventlog
