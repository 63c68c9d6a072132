#include "quarnc/job/runningjobs/runningjobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/backup_server.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::job::runningjobs {
namespace {

namespace fs = std::filesystem;

// A process that has ended and been reaped: its stamp, taken while it ran.
Entry EndedProcess() {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[1]);
    char c;
    (void)::read(fds[0], &c, 1);
    ::_exit(0);
  }
  auto e = ProcessStamp(pid);
  EXPECT_TRUE(e);
  ::close(fds[1]);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[0]);
  return e.value_or(Entry{});
}

class RunningJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    srv_.AddAccount("user01", "secret", R"({"Username":"user01"})");
    ASSERT_FALSE(srv_.Start());
    args_.Username = "user01";
    args_.Password = "secret";
    args_.ServerURL = srv_.URL();
  }
  std::string Folder() { return tmp_.Path() + "/quarn/running-jobs"; }
  // A job on the server, still running, and its file as its process left it.
  std::string LeftRunning(const Entry& process, const std::string& user = "user01") {
    libquarn::BackupJobDetail d;
    d.Status = libquarn::JobStatus::Running;
    const std::string id = srv_.AddJob("user01", d);
    Entry e = process;
    e.JobID = id;
    e.Server = args_.ServerURL;
    e.Username = user;
    auto dir = runningjobs::Folder();
    EXPECT_TRUE(dir);
    std::ofstream(*dir + "/" + id + ".job") << *lib::json::Marshal(e);
    return id;
  }
  int Lines(const std::string& id) {
    auto j = srv_.FindJob(id);
    if (!j) return -1;
    return static_cast<int>(std::count_if(j->Entries.begin(), j->Entries.end(),
                                          [](const libquarn::JobEntry& e) { return e.Message == EndedText(); }));
  }

  tests::support::TempDir tmp_{"running-jobs"};
  std::string statePath_ = tmp_.Path();
  tests::support::ScopedEnv state_{"XDG_STATE_HOME", &statePath_};
  tests::support::BackupServer srv_;
  config::CommandLineArguments args_;
};

TEST_F(RunningJobs, AProcessCountsAsRunningOnlyWithItsOwnStart) {
  auto me = ProcessStamp(::getpid());
  ASSERT_TRUE(me);
  EXPECT_TRUE(StillRuns(*me));
  Entry reused = *me;
  reused.StartTicks += 1;  // the same ID, another process
  EXPECT_FALSE(StillRuns(reused));
  Entry otherBoot = *me;
  otherBoot.BootID = "another boot";
  EXPECT_FALSE(StillRuns(otherBoot));
  EXPECT_FALSE(StillRuns(EndedProcess()));
}

TEST_F(RunningJobs, TheFolderIsPrivateAndAJobsFileIsHeldUntilItsRecordIsComplete) {
  auto dir = runningjobs::Folder();
  ASSERT_TRUE(dir) << dir.error().Text();
  EXPECT_EQ(*dir, Folder());
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  libquarn::BackupJobDetail d;
  d.Status = libquarn::JobStatus::Running;
  const std::string id = srv_.AddJob("user01", d);
  auto reg = Registration::Begin(args_, id);
  ASSERT_TRUE(reg);
  ASSERT_TRUE(fs::exists(*dir + "/" + id + ".job"));
  // Its process runs and holds the file: neither a sweep nor the end of another
  // process completes it.
  EXPECT_EQ(CompleteAbandonedJobs(args_), 0);
  CompleteJobOfEndedProcess(args_, id, "ended");
  EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Running);
  reg->Done();
  EXPECT_FALSE(fs::exists(*dir + "/" + id + ".job"));

  // A folder another account could write is not used.
  ASSERT_EQ(::chmod(dir->c_str(), 0777), 0);
  EXPECT_FALSE(runningjobs::Folder());
  EXPECT_FALSE(Registration::Begin(args_, id));
  ASSERT_EQ(::chmod(dir->c_str(), 0700), 0);
}

// Sweeps of several processes at once complete each abandoned record once; the jobs of
// another account, and of a process that still runs, are left as they are.
TEST_F(RunningJobs, AbandonedJobsOfTheAccountAreCompletedOnceWhoeverLooks) {
  const Entry gone = EndedProcess();
  const std::string a = LeftRunning(gone), b = LeftRunning(gone);
  const std::string theirs = LeftRunning(gone, "someone-else");
  auto me = ProcessStamp(::getpid());
  ASSERT_TRUE(me);
  const std::string live = LeftRunning(*me);

  std::vector<std::thread> sweeps;
  for (int i = 0; i < 4; i++) sweeps.emplace_back([&] { CompleteAbandonedJobs(args_); });
  // A process that saw one of them end completes it the same way.
  sweeps.emplace_back([&] { CompleteJobOfEndedProcess(args_, a, EndedText()); });
  for (auto& t : sweeps) t.join();

  for (const auto& id : {a, b}) {
    auto j = srv_.FindJob(id);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Error) << id;
    EXPECT_NE(j->Detail.EndTime, 0) << id;
    EXPECT_EQ(Lines(id), 1) << id;
    EXPECT_FALSE(fs::exists(Folder() + "/" + id + ".job"));
  }
  for (const auto& id : {theirs, live}) {
    EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Running) << id;
    EXPECT_TRUE(fs::exists(Folder() + "/" + id + ".job")) << id;
  }
  // A record its process completed before it ended stays as it is; its file goes.
  libquarn::BackupJobDetail done;
  done.Status = libquarn::JobStatus::Success;
  done.EndTime = 1700000000;
  const std::string completed = srv_.AddJob("user01", done);
  Entry e = gone;
  e.JobID = completed;
  e.Server = args_.ServerURL;
  e.Username = "user01";
  std::ofstream(Folder() + "/" + completed + ".job") << *lib::json::Marshal(e);
  EXPECT_EQ(CompleteAbandonedJobs(args_), 1);
  EXPECT_EQ(srv_.FindJob(completed)->Detail.Status, libquarn::JobStatus::Success);
  EXPECT_EQ(Lines(completed), 0);
  EXPECT_FALSE(fs::exists(Folder() + "/" + completed + ".job"));
}

// A job that handed its record over to a file (an update, to the folder its installer
// runs from) is not completed for its ended process while that file is there; once it
// is gone, the record is completed as for any ended process, once.
TEST_F(RunningJobs, AHandedOverRecordIsLeftToItsFileWhileTheFileIsThere) {
  const std::string handedTo = tmp_.Path() + "/jobinfo.dat";
  libquarn::BackupJobDetail d;
  d.Status = libquarn::JobStatus::Running;
  const std::string id = srv_.AddJob("user01", d);
  // A process that records its job, hands it over and ends without completing it.
  pid_t pid = ::fork();
  if (pid == 0) {
    auto reg = Registration::Begin(args_, id);
    HandOver(id, handedTo);
    ::_exit(reg ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  const std::string file = Folder() + "/" + id + ".job";
  ASSERT_TRUE(fs::exists(file));
  std::ofstream(handedTo) << "{}";
  EXPECT_EQ(CompleteAbandonedJobs(args_), 0);
  CompleteJobOfEndedProcess(args_, id, EndedText());
  EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Running);
  EXPECT_TRUE(fs::exists(file));

  fs::remove(handedTo);
  EXPECT_EQ(CompleteAbandonedJobs(args_), 1);
  EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Error);
  EXPECT_EQ(Lines(id), 1);
  EXPECT_FALSE(fs::exists(file));
}

// A process seen ending may have printed any job's ID: with the cancel key it was
// given, only the record that names that key is its job's, with or without a file.
TEST_F(RunningJobs, AnEndedProcessCompletesOnlyTheJobThatNamesItsCancelKey) {
  const std::string mine = "1b2c3d4e-1111-4222-8333-944455556666", theirs = "2c3d4e5f-1111-4222-8333-944455556666";
  libquarn::BackupJobDetail d;
  d.Status = libquarn::JobStatus::Running;
  d.CancellationID = theirs;
  const std::string other = srv_.AddJob("user01", d);
  const std::string filed = LeftRunning(EndedProcess());
  // Its record names no key at all: not the ended process's either.
  for (const auto& id : {other, filed}) {
    CompleteJobOfEndedProcess(args_, id, "ended", mine);
    EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Running) << id;
    EXPECT_EQ(srv_.FindJob(id)->Detail.EndTime, 0) << id;
  }
  // The file stays for a later sweep, which judges it by its process.
  EXPECT_TRUE(fs::exists(Folder() + "/" + filed + ".job"));
  // With the key of the process that ran it, the record is completed.
  CompleteJobOfEndedProcess(args_, other, "ended", theirs);
  EXPECT_EQ(srv_.FindJob(other)->Detail.Status, libquarn::JobStatus::Error);
  EXPECT_EQ(srv_.FindJob(other)->Entries.back().Message, "ended");
}

// A job's record under a power loss and an I/O error at each call of its write in turn,
// its process ending there: the next sweep finds the record whole or not at all (never
// an empty or short one that names no job and is left for ever), and a job whose record
// was reported written is completed by it: none is left running on the server.
TEST_F(RunningJobs, EveryFaultOfARecordsWriteLeavesNoJobRunningThatWasRecorded) {
  auto dir = runningjobs::Folder();
  ASSERT_TRUE(dir) << dir.error().Text();
  std::string id;
  auto reset = [&] {
    libquarn::BackupJobDetail d;
    d.Status = libquarn::JobStatus::Running;
    id = srv_.AddJob("user01", d);
  };
  reset();
  int completed = 0;
  auto reached = tests::support::SweepFaults(
      tmp_ / "faults", *dir, "drop", [&] {
        // The process ends with its job running: the registration is never done.
        return Registration::Begin(args_, id).release() != nullptr;
      },
      [&](const tests::support::SweepRun& r) {
        const std::string file = *dir + "/" + id + ".job";
        const bool there = fs::exists(file);
        if (r.end == tests::support::SweepEnd::Reported) EXPECT_TRUE(there) << r.rule << ": the record is gone";
        CompleteAbandonedJobs(args_, false);
        if (there) {
          EXPECT_EQ(srv_.FindJob(id)->Detail.Status, libquarn::JobStatus::Error) << r.rule << ": left running";
          completed++;
        }
        for (const auto& e : fs::directory_iterator(*dir))
          EXPECT_FALSE(e.path().extension() == ".job") << r.rule << ": " << e.path() << " left after the sweep";
      },
      reset);
  for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
  EXPECT_GT(completed, 0);
}

}  // namespace
}  // namespace quarnc::job::runningjobs
