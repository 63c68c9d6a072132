/*
 * Puts a started backup server, an account on it and one backup job behind a single call, and
 * reads back what was logged into such a job. The ID that the first function returns is the key by
 * which the second looks the job up.
 */
#include "tests/support/server_job.h"

#include <gtest/gtest.h>

#include "lib/fmt/sprintf.h"
#include "quarnc/job/api.h"

namespace tests::support {

std::string StartWithBackupJob(BackupServer& srv, quarnc::config::CommandLineArguments& args,
                               const std::string& user, const std::string& password, const std::string& src,
                               const std::string& dst) {
  srv.AddAccount(user, password, lib::fmt::Sprintf(R"({"Username":"%s"})", user));
  if (auto err = srv.Start()) {
    ADD_FAILURE() << "test backup server: " << err.Text();
    return "";
  }
  // job_create is given args and not srv, so the log-in and the URL must be in place before the
  // call.
  args.Username = user;
  args.Password = password;
  args.ServerURL = srv.URL();
  args.CurrentDeviceID = "dev1";
  auto id = quarnc::job::job_create(args, libquarn::JobClassification::Backup, src, dst);
  if (!id) {
    ADD_FAILURE() << "job/create: " << id.error().Text();
    return "";
  }
  return *id;
}

// An ID the server does not know gives an empty list, just as a job without entries does.
std::vector<std::string> UploadedMessages(const BackupServer& srv, const std::string& jobID) {
  std::vector<std::string> out;
  if (auto job = srv.FindJob(jobID)) {
    for (const auto& e : job->Entries) out.push_back(e.Message);
  }
  return out;
}

}  // namespace tests::support
