/*
 * Pins the exact argument list of the elevated step, order included, and checks that the password
 * stays out of it. One session and pair are used twice, first with a single option and then with
 * extra data and other options.
 */
#include "quarnc/tasks/backup/backup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarnc::tasks::backup {
namespace {

TEST(ElevatedArguments, CarryThePairTheJobAndTheOptionsButNoPassword) {
  const config::Session session{
      .Username = "user1", .Password = "secret-pw", .ServerURL = "https://backup.example.invalid/"};
  libquarn::BackupJobAdvancedOptions options;
  options.SkipAlreadyRunning = true;
  std::vector<std::string> want = {"cmd",         "-Action", "run-backup-internal",
                                   "-Username",   "user1",   "-PasswordOnStdin",
                                   "-Server",     "https://backup.example.invalid/",
                                   "-Source",     "I1",      "-Destination",
                                   "V1",          "-Job",    "job-1",
                                   "-Elevate",    "-SkipAlreadyRunning"};
  EXPECT_EQ(elevatedArguments(session, "", options, "job-1", "I1", "V1"), want);

  options.StopAfter = 60;
  // A limit of 0 means no limit, so no flag for it is expected below.
  options.LimitVaultSpeedBps = 0;
  options.SkipAlreadyRunning = false;
  options.AllowZeroFilesSuccess = true;
  auto got = elevatedArguments(session, "extra", options, "job-1", "I1", "V1");
  // Drops -SkipAlreadyRunning, leaving -Elevate last; extra data must follow it, before the option
  // flags.
  want.pop_back();
  for (const char* s : {"-ExtraData", "extra", "-StopAfter", "60", "-AllowZeroFilesSuccess"}) want.push_back(s);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::find(got.begin(), got.end(), "secret-pw"), got.end());
}

}  // namespace
}  // namespace quarnc::tasks::backup
