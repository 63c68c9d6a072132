/*
 * Runs the body of the remove job in this process, with a fake engine and a fake server around it,
 * and checks what each of them sees. SetUp gives the server one job and a profile with one vault,
 * then points the arguments at a snapshot in that vault. Run feeds text to the body through a
 * descriptor, and the tests compare the resulting severity, the engine's recorded calls and the
 * messages uploaded for the job. Engine and server live as long as the test, so calls and messages
 * of several runs add up.
 */
#include "quarnc/tasks/delete/delete.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "quarnc/job/profilecache.h"
#include "tests/support/fake_engine.h"
#include "tests/support/server_job.h"

namespace quarnc::tasks::del {
namespace {

using job::CommandCompletion;
using libquarn::Severity;
using Args = std::vector<std::string>;

constexpr const char* kUser = "remover1";

// The job body in this process, with a stand-in for its engine child.
class DeleteBody : public ::testing::Test {
 protected:
  void SetUp() override {
    job_ = tests::support::StartWithBackupJob(srv_, args_, kUser, "pw-remove", "S1", "V1");
    srv_.SetProfile(kUser, R"({"Username":"remover1","Destinations":{"V1":{"DestinationType":1002,)"
                           R"("LocalcopyPath":"/vault","EncryptedEncryptionKey":"vault key"}}})");
    // The profile must be on the server before this fetch. A fetch that fails stops the test here,
    // and not later as a puzzling vault error.
    ASSERT_TRUE(job::GetProfile_noCache(args_));
    args_.SelectedSource = "S1";
    args_.SelectedDestination = "V1";
    args_.SnapshotID = "SNAP2";
  }
  // One whole run over the given input. The job is waited for before the return, so a test looks
  // at messages and engine calls only after the job has closed.
  CommandCompletion Run(const std::string& input) {
    int fd = engine_.Input(input);
    job::JobInProgress jip(lib::context::Context::Background(), args_, job_);
    CommandCompletion cc = runDeleteFrom(lib::context::Context::Background(), args_, jip, fd);
    jip.WaitClose();
    ::close(fd);
    return cc;
  }
  std::vector<std::string> Messages() { return tests::support::UploadedMessages(srv_, job_); }

  tests::support::FakeEngine engine_;
  tests::support::BackupServer srv_;
  config::CommandLineArguments args_;
  std::string job_;
};

// Of the three input lines the empty one is dropped, and "/docs/b\r" loses its carriage return, so
// two -filename pairs remain. The second run shows that an empty snapshot ID still takes its place
// after -snapshotid.
TEST_F(DeleteBody, EngineArgumentList) {
  EXPECT_EQ(Run("/docs/a.txt\n\n/docs/b\r\n").Sev, Severity::Info);
  args_.SnapshotID = "";
  EXPECT_EQ(Run("a").Sev, Severity::Info);
  EXPECT_EQ(engine_.Calls(), (std::vector<Args>{
                                 {"engine", "remove", "-snapshotid", "SNAP2", "-filename", "/docs/a.txt", "-filename",
                                  "/docs/b"},
                                 {"engine", "remove", "-snapshotid", "", "-filename", "a"},
                             }));
  // Both runs report to the same job, hence one message from each.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Deleting...", "Deleting..."}));
}

// Three of the inputs begin with a usable line ("a" or "y") and one names only the vault wrongly:
// a single bad part refuses the whole request. In the last case only the final carriage return
// belongs to the line ending; the two inside the name stay and are shown escaped.
TEST_F(DeleteBody, BadRequestsStartNoEngine) {
  struct Case {
    const char* name;
    std::string vault, input, error;
  } cases[] = {
      {"only empty lines", "V1", "\n\r\n", "No file path provided for delete."},
      {"no input", "V1", "", "No file path provided for delete."},
      {"a line too long", "V1", "a\n" + std::string(65536, 'x') + "\n", "Line too long on standard input"},
      {"unknown vault", "V7", "a\n", "Can't delete: An invalid Storage Vault was selected."},
      {"a carriage return in a name", "V1", "y\nDocuments/y\r\rDocuments\r\n",
       "The file name \"Documents/y\\r\\rDocuments\" holds a line break and cannot be selected for removal."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    args_.SelectedDestination = c.vault;
    EXPECT_EQ(Run(c.input).Sev, Severity::Error);
    // Messages of earlier cases are still in the list, so only the last one belongs to this case.
    EXPECT_EQ(Messages().back(), c.error);
  }
  // Checked once after the loop, as the call list covers all the cases.
  EXPECT_TRUE(engine_.Calls().empty());
}

}  // namespace
}  // namespace quarnc::tasks::del
