// The software update as the server starts it: the real dispatcher on the test backup
// server's websocket, the real elevator running "update-software" and "cleanup-updates"
// (the fake torvik of the working folder becomes the real one for them), and a test
// installer script signed with a key the test makes. The installer only leaves its
// log; the test then ends the job process, as an installer replacing the program would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "lib/sync/scope_guard.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/crypto/primitives.h"
#include "tests/support/eventually.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/elevator.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/installer_key.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/proc_tree.h"
#include "tests/support/program_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using tests::support::DispatcherStream;
using V = std::vector<std::string>;

std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }
constexpr const char* kDataDir = "9aff3ad3-b3da-410a-b74b-55bf94958189";
constexpr const char* kEndedLine = "The job's process ended unexpectedly.";

bool Eventually(const std::function<bool()>& fits, std::chrono::milliseconds t = tests::support::kWaitLimit) {
  return tests::support::Eventually(fits, t);
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == pid) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

// Whether pid holds path open: the update job keeps its folder open (and locked) while
// it waits for the installer, which tells it from the dispatcher's clean-up pass, an
// elevated stream process too, that may be running beside it on a loaded machine.
bool HoldsOpen(pid_t pid, const std::filesystem::path& path) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code lec;
    if (std::filesystem::read_symlink(e.path(), lec) == path) return true;
  }
  return false;
}

std::string CmdLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto& c : s) {
    if (c == '\0') c = ' ';
  }
  return s;
}

class SoftwareUpdate : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    stream_.SetScript({DispatcherStream::Step::HoldOpen()});
    stream_.MountOn(srv_);
    srv_.AddAccount("user01", "secret", R"({"Username":"user01"})");
    ASSERT_FALSE(srv_.Start());
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
    ::mkdir((work_ / "tmp").c_str(), 0700);
    std::ofstream(work_ / "script") << "when update-software\nexec " << Torvik() << "\nwhen cleanup-updates\nexec "
                                    << Torvik() << "\n";
    elevator_ = std::make_unique<tests::support::RealElevator>(dir_, Env());
    ASSERT_TRUE(elevator_->Ok()) << elevator_->Output();
  }
  void TearDown() override {
    dispatcher_.reset();
    elevator_.reset();
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env() const {
    auto env = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env["PATH"] = "/usr/bin:/bin";
    env["TMPDIR"] = work_ / "tmp";
    // Root's own data folder when its temporary folder is shared.
    env["APPDATA"] = work_ / "appdata";
    env["QUARN_PIPE_DIR"] = dir_;
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    env["QUARN_UPDATE_PUBLIC_KEY"] = key_.PublicHex();
    // Root's running-job records: the job's, the dispatcher's sweep and the clean-up's.
    env["XDG_STATE_HOME"] = work_ / "state";
    return env;
  }
  // On the real clock: on a scaled one the stream's two minutes of silence, after which
  // the dispatcher gives the connection up and makes it again, last a moment, and a
  // command pushed while a loaded machine's server has not yet seen such an end is lost.
  // waitForPass: the start's clean-up pass (15 s after it) is awaited.
  void StartDispatcher(bool waitForPass, const std::string& user = "user01", const std::string& password = "secret") {
    auto env = Env();
    const size_t sessions = stream_.Sessions().size();
    dispatcher_ = std::make_unique<tests::support::ProgramChild>(
        Torvik(), V{"cmd", "-Action=dispatch", "-Username=" + user, "-Server=" + srv_.URL(), "-PasswordOnStdin"}, env,
        password, work_.Path());
    ASSERT_TRUE(stream_.WaitReceived(sessions, 4, tests::support::kWaitLimit)) << dispatcher_->Err();
    if (!waitForPass) return;
    // The start's clean-up pass is over before the test goes on: one that a loaded
    // machine held back would otherwise meet the job the test starts next, and
    // complete it once its process is gone, as the next dispatcher's pass does.
    const size_t before = passesDone_;
    pid_t pass = 0;
    ASSERT_TRUE(Eventually([&] {
      size_t seen = 0;
      for (const auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) {
        if (c.args.size() > 2 && c.args[2] == "cleanup-updates" && seen++ == before) pass = static_cast<pid_t>(c.pid);
      }
      return pass != 0;
    })) << dispatcher_->Err();
    ASSERT_TRUE(tests::support::WaitGone({pass})) << pass;
    passesDone_ = before + 1;
  }
  // Pushes the command; the reference of the job it starts (a job started before the
  // push is none of its).
  std::string Push() {
    const size_t before = Starts().size();
    EXPECT_TRUE(stream_.Push("UPDATESOFTWARE"));
    if (!Eventually([&] { return Starts().size() > before; })) return "";
    const std::string start = Starts()[before];
    return start.size() >= 54 ? start.substr(18, 36) : "";
  }
  V Starts() {
    V out;
    for (const auto& l : dispatcher_->Lines()) {
      if (l.starts_with("DCONTROL JOBSTART ")) out.push_back(l);
    }
    return out;
  }
  std::string WaitJobEnd(const std::string& ref) {
    return dispatcher_->WaitLine([&](const std::string& l) { return l.starts_with("DCONTROL JOBEND " + ref); });
  }
  std::vector<std::filesystem::path> UpdateFolders() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work_ / "tmp/" + kDataDir, ec)) out.push_back(e.path());
    return out;
  }
  std::optional<BackupServer::Job> TheJob() {
    auto jobs = srv_.Jobs("user01");
    if (jobs.size() != 1) return std::nullopt;
    return jobs[0];
  }
  V Messages(const BackupServer::Job& j) {
    V out;
    for (const auto& e : j.Entries) out.push_back(e.Message);
    return out;
  }
  // Whether the job (the account's one job when ref is empty) is completed, once it is.
  bool Completed(const std::string& ref = "") {
    return Eventually([&] {
      auto j = ref.empty() ? TheJob() : srv_.FindJob(ref);
      return j && !j->Completion.empty();
    });
  }
  // How many times the job was completed.
  size_t Completions(const std::string& id) {
    size_t n = 0;
    for (const auto& c : srv_.Calls("api/v1/job/complete")) n += c.Field("JobID") == id;
    return n;
  }
  // The running-job records that root's processes left.
  V RunningJobFiles() {
    V out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work_ / "state/quarn/running-jobs", ec)) {
      out.push_back(e.path().filename().string());
    }
    return out;
  }

  // An update job as the earlier build left it when its installer took over: running on
  // the server, its record in root's folder in a shared temporary folder. Its reference.
  std::string PlantEarlierUpdate(const std::string& user = "user01", const std::string& password = "secret",
                                 const std::string& name = "software-update-Ab12Cd") {
    if (::chmod((work_ / "tmp").c_str(), 01777) != 0) return "";
    libquarn::BackupJobDetail d;
    d.Classification = libquarn::JobClassification::Update;
    d.Status = libquarn::JobStatus::Running;
    const std::string ref = srv_.AddJob(user, d);
    const auto folder = std::filesystem::path(work_ / "tmp") / kDataDir / name;
    if ((::mkdir(folder.parent_path().c_str(), 0700) != 0 && errno != EEXIST) || ::mkdir(folder.c_str(), 0700) != 0) {
      return "";
    }
    const std::string hash =
        libquarn::crypto::HexEncode(libquarn::crypto::Sha1("$$" + user + "$$" + password + "$$" + srv_.URL() + "$$"));
    std::ofstream(folder / "jobinfo.dat") << R"({"Ref":")" << ref << R"(","RemoteHash":")" << hash << R"("})";
    if (::chmod((folder / "jobinfo.dat").c_str(), 0600) != 0) return "";
    return ref;
  }

  tests::support::TempDir work_{"update"};
  BackupServer srv_;
  DispatcherStream stream_;
  tests::support::InstallerKey key_;
  std::unique_ptr<tests::support::RealElevator> elevator_;
  std::unique_ptr<tests::support::ProgramChild> dispatcher_;
  size_t passesDone_ = 0;  // clean-up passes of the dispatchers started so far
};

TEST_F(SoftwareUpdate, InstallerRunsAndTheNextDispatcherCompletesTheJob) {
  srv_.SetSoftwareUpdate("windows-x86_64",
                         key_.Sign("#!/bin/sh\nlog=\"$(dirname \"$0\")/install.log\"\n"
                                   "echo \"upgrading from $QUARN_UPGRADING_FROM ($QUARN_UPGRADING_FROM_MAJOR.$QUARN_UPGRADING_FROM_MINOR.$QUARN_UPGRADING_FROM_REVISION)\" > \"$log.part\"\n"
                                   "echo \"switches: $*\" >> \"$log.part\"\nmv \"$log.part\" \"$log\"\n"));
  StartDispatcher(true);
  const std::string ref = Push();
  ASSERT_FALSE(ref.empty()) << dispatcher_->Err();
  std::filesystem::path folder;
  ASSERT_TRUE(Eventually([&] {
    auto f = UpdateFolders();
    if (f.size() == 1 && std::filesystem::exists(f[0] / "install.log")) folder = f[0];
    return !folder.empty();
  })) << elevator_->Output();
  EXPECT_TRUE(folder.filename().string().starts_with("software-update-"));
  struct stat st {};
  ASSERT_EQ(::stat((folder / "jobinfo.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream info(folder / "jobinfo.dat");
  std::string infoText((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  auto job = TheJob();
  ASSERT_TRUE(job);
  EXPECT_TRUE(infoText.starts_with(R"({"Ref":")" + job->Detail.GUID + R"(","RemoteHash":")")) << infoText;
  EXPECT_EQ(job->Detail.Classification, libquarn::JobClassification::Update);

  // The installer replaces the program: the job process ends before its job does.
  pid_t jobProcess = 0;
  const auto held = std::filesystem::canonical(folder);
  ASSERT_TRUE(Eventually([&] {
    for (pid_t p : ChildrenOf(elevator_->Pid())) {
      if (CmdLine(p).find(" stream") != std::string::npos && HoldsOpen(p, held)) jobProcess = p;
    }
    return jobProcess != 0;
  }));
  ::kill(jobProcess, SIGKILL);
  EXPECT_EQ(WaitJobEnd(ref), "DCONTROL JOBEND " + ref + " 1");
  V progress;
  for (const auto& l : dispatcher_->Lines()) {
    const std::string prefix = "DCONTROL JOBMSG " + ref + " CONTROL SET ";
    if (l.starts_with(prefix)) progress.push_back(l.substr(prefix.size()));
  }
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), "10");
  EXPECT_EQ(progress.back(), "90");
  for (const auto& p : progress) EXPECT_EQ(std::stoi(p) % 5, 0) << p;
  job = TheJob();
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->Completion.empty()) << "still waiting for the installer";
  V before = Messages(*job);
  EXPECT_NE(std::find(before.begin(), before.end(), "Downloading update..."), before.end());

  // The restarted program completes it.
  dispatcher_.reset();
  StartDispatcher(true);
  ASSERT_TRUE(Completed()) << dispatcher_->Err();
  job = TheJob();
  EXPECT_EQ(tests::support::FieldIn(job->Completion, "SetStatus"), "5000");
  V after = Messages(*job);
  const V tail(after.end() - std::min<size_t>(after.size(), 5), after.end());
  EXPECT_EQ(tail, (V{"Now running updated software (20.2.0).", "Installation log:",
                     "upgrading from 20.2.0 (20.2.0)", "switches: /S", ""}));
  EXPECT_TRUE(UpdateFolders().empty());
  // Completed by the clean-up alone: the job had handed its record over to its folder,
  // so no sweep took it for a job whose process ended unexpectedly.
  EXPECT_EQ(Completions(job->Detail.GUID), 1u);
  EXPECT_EQ(std::count(after.begin(), after.end(), kEndedLine), 0) << testing::PrintToString(after);
  EXPECT_TRUE(RunningJobFiles().empty()) << testing::PrintToString(RunningJobFiles());
}

// An update whose process ends before it handed its record over to its folder (here it
// is killed while the server holds back its download, its dispatcher gone before it):
// no installer restarts anything and no folder names the job, so the next dispatcher's
// sweep completes it, once, as any job whose process ended; a later start's pass finds
// nothing more of it.
TEST_F(SoftwareUpdate, AnUpdateEndedBeforeItsInstallerRanIsCompletedByTheNextDispatcher) {
  struct Gate {
    std::promise<void> asked, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> seen{false}, released{false};
    void Release() {
      if (!released.exchange(true)) release.set_value();
    }
  };
  auto gate = std::make_shared<Gate>();
  srv_.Route("api/v1/update-software/windows-x86_64", [gate](const tests::support::HttpRequest&) {
    if (!gate->seen.exchange(true)) gate->asked.set_value();
    gate->go.wait();
    return tests::support::HttpReply{404, "no update", {}};
  });
  lib::sync::ScopeGuard releaseAtEnd([gate] { gate->Release(); });
  StartDispatcher(true);
  const std::string ref = Push();
  ASSERT_FALSE(ref.empty()) << dispatcher_->Err();
  ASSERT_EQ(gate->asked.get_future().wait_for(tests::support::kWaitLimit), std::future_status::ready)
      << elevator_->Output();
  const auto folders = UpdateFolders();
  ASSERT_EQ(folders.size(), 1u);
  pid_t jobProcess = 0;
  const auto held = std::filesystem::canonical(folders[0]);
  ASSERT_TRUE(Eventually([&] {
    for (pid_t p : ChildrenOf(elevator_->Pid())) {
      if (CmdLine(p).find(" stream") != std::string::npos && HoldsOpen(p, held)) jobProcess = p;
    }
    return jobProcess != 0;
  }));
  ::kill(dispatcher_->Pid(), SIGKILL);
  EXPECT_EQ(dispatcher_->WaitExit(), 128 + SIGKILL);
  dispatcher_.reset();
  ::kill(jobProcess, SIGKILL);
  ASSERT_TRUE(tests::support::WaitGone({jobProcess}));
  auto job = TheJob();
  ASSERT_TRUE(job);
  ASSERT_TRUE(job->Completion.empty()) << "the job ended before the kill";
  EXPECT_EQ(RunningJobFiles().size(), 1u);

  StartDispatcher(true);
  ASSERT_TRUE(Completed()) << dispatcher_->Err();
  job = TheJob();
  EXPECT_EQ(tests::support::FieldIn(job->Completion, "SetStatus"), "7002");
  const V m = Messages(*job);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back(), kEndedLine);
  EXPECT_EQ(std::count(m.begin(), m.end(), kEndedLine), 1) << testing::PrintToString(m);
  EXPECT_EQ(std::count(m.begin(), m.end(), "Now running updated software (20.2.0)."), 0) << testing::PrintToString(m);
  EXPECT_TRUE(Eventually([&] { return RunningJobFiles().empty(); })) << testing::PrintToString(RunningJobFiles());

  gate->Release();
  dispatcher_.reset();
  StartDispatcher(true);
  job = TheJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(Messages(*job), m);
  EXPECT_EQ(Completions(job->Detail.GUID), 1u);
}

TEST_F(SoftwareUpdate, UnsignedOrTamperedInstallerNeverRuns) {
  const std::string script = "#!/bin/sh\ntouch " + (work_ / "marker") + "\n";
  std::string tampered = key_.Sign(script);
  tampered[tampered.size() / 3] ^= 0x20;
  StartDispatcher(false);
  for (const std::string& body : {script, tampered}) {
    srv_.SetSoftwareUpdate("windows-x86_64", body);
    const size_t jobsBefore = srv_.Jobs("user01").size();
    const std::string ref = Push();
    ASSERT_FALSE(ref.empty());
    ASSERT_TRUE(Eventually([&] {
      auto jobs = srv_.Jobs("user01");
      return jobs.size() == jobsBefore + 1 && !jobs.back().Completion.empty();
    })) << [&] {
      std::string out = std::to_string(srv_.Jobs("user01").size() - jobsBefore) + " new jobs; lines:\n";
      for (const auto& l : dispatcher_->Lines()) {
        if (l == "PING") continue;
        out += l + "\n";
        const std::string refLine = "CONTROL JOBREF ";
        if (auto at = l.find(refLine); at != std::string::npos) {
          auto j = srv_.FindJob(l.substr(at + refLine.size()));
          out += j ? "  record: user '" + j->Detail.Username + "', completion fields " + std::to_string(j->Completion.size()) + ", " +
                         std::to_string(j->Entries.size()) + " entries\n"
                   : "  no record\n";
        }
      }
      return out + dispatcher_->Err() + "\n" + elevator_->Output();
    }();
    auto job = srv_.Jobs("user01").back();
    EXPECT_EQ(tests::support::FieldIn(job.Completion, "SetStatus"), "7002");
    V m = Messages(job);
    EXPECT_NE(std::find_if(m.begin(), m.end(), [](const std::string& l) {
                return l.starts_with("Can't run update file: the installer's signature ");
              }), m.end()) << testing::PrintToString(m);
    EXPECT_FALSE(std::filesystem::exists(work_ / "marker"));
    EXPECT_TRUE(UpdateFolders().empty());
  }
}

// The earlier build kept root's update folder in the temporary folder, shared or not:
// the update that installed this build has its record there, and this build's first
// pass completes it, once, while its own folder lies under APPDATA.
TEST_F(SoftwareUpdate, TheEarlierBuildsUpdateIsCompletedFromItsFolderOnce) {
  const std::string ref = PlantEarlierUpdate();
  ASSERT_FALSE(ref.empty());
  const auto old = std::filesystem::path(work_ / "tmp") / kDataDir;
  const auto folder = old / "software-update-Ab12Cd";
  std::ofstream(folder / "install.log") << "installed by the earlier build\n";

  StartDispatcher(true);
  ASSERT_TRUE(Completed(ref)) << dispatcher_->Err() << elevator_->Output();
  auto job = srv_.FindJob(ref);
  EXPECT_EQ(tests::support::FieldIn(job->Completion, "SetStatus"), "5000");
  V m = Messages(*job);
  EXPECT_EQ(std::count(m.begin(), m.end(), "Now running updated software (20.2.0)."), 1) << testing::PrintToString(m);
  EXPECT_NE(std::find(m.begin(), m.end(), "installed by the earlier build"), m.end()) << testing::PrintToString(m);
  EXPECT_FALSE(std::filesystem::exists(folder));
  // Nothing is left in the earlier build's folder, so it goes too.
  EXPECT_FALSE(std::filesystem::exists(old));

  // The next start's pass finds nothing more of it.
  dispatcher_.reset();
  StartDispatcher(true);
  job = srv_.FindJob(ref);
  ASSERT_TRUE(job);
  EXPECT_EQ(Messages(*job), m);
  EXPECT_EQ(srv_.Jobs("user01").size(), 1u);
}

// The earlier build kept every account's update in that one folder: an update of
// another account (here a second account of the server) waits there for that account's
// own pass, and so the folder stays until that pass has completed it too; then it goes.
TEST_F(SoftwareUpdate, TheEarlierBuildsFolderStaysUntilEveryAccountsUpdateInItIsCompleted) {
  srv_.AddAccount("user02", "secret2", R"({"Username":"user02"})");
  const std::string mine = PlantEarlierUpdate();
  const std::string theirs = PlantEarlierUpdate("user02", "secret2", "software-update-Ef34Gh");
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(theirs.empty());
  const auto old = std::filesystem::path(work_ / "tmp") / kDataDir;

  StartDispatcher(true);
  ASSERT_TRUE(Completed(mine)) << dispatcher_->Err() << elevator_->Output();
  EXPECT_FALSE(std::filesystem::exists(old / "software-update-Ab12Cd"));
  auto job = srv_.FindJob(theirs);
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->Completion.empty());
  EXPECT_TRUE(job->Entries.empty());
  EXPECT_TRUE(std::filesystem::exists(old / "software-update-Ef34Gh/jobinfo.dat"));

  dispatcher_.reset();
  StartDispatcher(true, "user02", "secret2");
  ASSERT_TRUE(Completed(theirs)) << dispatcher_->Err() << elevator_->Output();
  job = srv_.FindJob(theirs);
  EXPECT_EQ(tests::support::FieldIn(job->Completion, "SetStatus"), "5000");
  V m = Messages(*job);
  EXPECT_EQ(std::count(m.begin(), m.end(), "Now running updated software (20.2.0)."), 1) << testing::PrintToString(m);
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(Completions(mine), 1u);
  EXPECT_EQ(Completions(theirs), 1u);
}

// In a shared temporary folder another account can make that folder first, with records
// of its choosing: root acts on none of them.
TEST_F(SoftwareUpdate, AnotherAccountsFolderInTheSharedTemporaryFolderIsLeftAlone) {
  const std::string ref = PlantEarlierUpdate();
  ASSERT_FALSE(ref.empty());
  const auto old = std::filesystem::path(work_ / "tmp") / kDataDir;
  const auto folder = old / "software-update-Ab12Cd";
  ASSERT_EQ(::chown(old.c_str(), 65534, 65534), 0);

  StartDispatcher(true);
  auto job = srv_.FindJob(ref);
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->Completion.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "jobinfo.dat"));
}

}  // namespace
