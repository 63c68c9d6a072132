#include "quarnc/tasks/backup/backup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarnc::tasks::backup {
namespace {

TEST(ElevatedArguments, CarryThePairTheJobAndTheOptionsButNoPassword) {
  config::CommandLineArguments args;
  args.Username = "user1";
  args.Password = "secret-pw";
  args.ServerURL = "https://backup.example.invalid/";
  args.SkipAlreadyRunning = true;
  std::vector<std::string> want = {"cmd",         "-Action", "run-backup-internal",
                                   "-Username",   "user1",   "-PasswordOnStdin",
                                   "-Server",     "https://backup.example.invalid/",
                                   "-Source",     "I1",      "-Destination",
                                   "V1",          "-Job",    "job-1",
                                   "-Elevate",    "-SkipAlreadyRunning"};
  EXPECT_EQ(elevatedArguments(args, args, "job-1", "I1", "V1"), want);

  args.ForwardedExtraData = "extra";
  args.StopAfter = 60;
  args.LimitVaultSpeedBps = 0;
  args.SkipAlreadyRunning = false;
  args.AllowZeroFilesSuccess = true;
  auto got = elevatedArguments(args, args, "job-1", "I1", "V1");
  want.pop_back();
  for (const char* s : {"-ExtraData", "extra", "-StopAfter", "60", "-AllowZeroFilesSuccess"}) want.push_back(s);
  EXPECT_EQ(got, want);
  EXPECT_EQ(std::find(got.begin(), got.end(), "secret-pw"), got.end());
}

}  // namespace
}  // namespace quarnc::tasks::backup
