// An account on the test backup server with the real torvik installed as the GUI's
// engine and the GUI's profile manager signed in to it: the set-up of the windows that
// show the account's jobs.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

#include "pellory/core/commandworker.h"
#include "pellory/testing/gui_test.h"
#include "tests/support/backup_server.h"

namespace pellory::testing {

class ServerAccountTest : public ::testing::Test {
 protected:
  static constexpr char kUser[] = "jobsuser1";
  static constexpr char kPassword[] = "jobs-pass-1";

  void SetUp() override;
  void TearDown() override;
  // Stores the profile on the server and gives it to the GUI's profile manager.
  void useProfile(const std::string& json);
  // The profile of one command-output item I1 ("hello.txt" the output of command), one
  // local-folder vault V1 and the rule R1 of the two.
  void useBackupProfile(const QString& command);
  // The same with a files-and-folders item I1 of the folder.
  void useFolderBackupProfile(const QString& folder);
  // "run-backup" of R1 as the dispatcher starts it.
  pellory::CommandInput runBackupCommand() const;
  // A job with its log ("unix|letter|message" lines) on the account.
  std::string addJob(libquarn::BackupJobDetail d, const std::string& log = "");

  InstallFolder folder;
  // The server speaks HTTPS, as the GUI's users meet it, with a CA of the test's own.
  tests::support::TestCA ca = makeCA();
  tests::support::BackupServer srv{tests::support::BackupServer::Settings{
      .Root = {}, .Http = tests::support::HttpServer::Options::TLS(ca.Server.Cert, ca.Server.Key), .Clock = {}}};

 private:
  tests::support::TestCA makeCA();
};

}  // namespace pellory::testing
