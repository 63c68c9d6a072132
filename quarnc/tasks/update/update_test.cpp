// The update job against the in-process test backup server (installer download, job
// log and completion), with the installer's start and the free space as fakes and its
// waits on a fake clock; the signature check with keys made by OpenSSL here.
#include "quarnc/tasks/update/update.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <sstream>

#include "lib/clock/clock.h"
#include "quarnc/job/lifecycle.h"
#include "tests/support/backup_server.h"
#include "tests/support/installer_key.h"
#include "tests/support/local_account.h"
#include "tests/support/scoped_env.h"
#include "tests/support/server_job.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::update {
namespace {

using tests::support::BackupServer;

using TestKey = tests::support::InstallerKey;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

TEST(DownloadProgress, WritesEveryFifthPositionUpToTheSpanEnd) {
  struct Case {
    int64_t expect;
    std::vector<size_t> chunks;
    std::string out;
  };
  const Case cases[] = {
      // Half of 100 bytes is position 50.
      {100, {50}, "Downloading... (50.0%)\nCONTROL SET 50\n"},
      // 11 is remembered, not written; 15 is written.
      {100, {2, 5}, "Downloading... (7.0%)\nCONTROL SET 15\n"},
      // Past the expected size the position stays at 90 and nothing more is written.
      {kAssumedDownloadSize, {20'971'520, 1'000'000, 5'000'000}, "Downloading... (100.0%)\nCONTROL SET 90\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    DownloadProgress p;
    p.ExpectBytes = c.expect;
    p.Out = [&](std::string_view t) { out += t; };
    for (size_t n : c.chunks) EXPECT_EQ(p.Write(n), n);
    EXPECT_EQ(out, c.out) << c.expect;
  }
}

TEST(DownloadProgress, ExpectedSizeFallsBackToTwentyMiB) {
  EXPECT_EQ(ExpectedSize("100"), 100);
  for (const char* v : {"", "0", "12x", "-"}) EXPECT_EQ(ExpectedSize(v), kAssumedDownloadSize) << v;
}

class Installer : public testing::Test {
 protected:
  std::string File(const std::string& data) {
    const std::string p = dir_ / "install.exe";
    Put(p, data);
    return p;
  }
  tests::support::TempDir dir_;
  TestKey key_;
};

TEST_F(Installer, SignedFileIsCutToWhatWasSigned) {
  const std::string p = File(key_.Sign("#!/bin/sh\necho installed\n"));
  ASSERT_FALSE(VerifyInstaller(p, key_.Public()));
  EXPECT_EQ(Slurp(p), "#!/bin/sh\necho installed\n");
}

TEST_F(Installer, RefusedWhenUnsignedTamperedOrOfAnotherKey) {
  TestKey other;
  std::string tampered = key_.Sign("payload of the release");
  tampered[3] ^= 1;
  const std::pair<std::string, std::string> cases[] = {
      {"#!/bin/sh\necho unsigned\n", "the installer's signature is missing"},
      {"short", "the installer's signature is missing"},
      {tampered, "the installer's signature does not match"},
      {other.Sign("payload of the release"), "the installer's signature does not match"},
  };
  for (const auto& [data, text] : cases) {
    const std::string p = File(data);
    Error e = VerifyInstaller(p, key_.Public());
    ASSERT_TRUE(e);
    EXPECT_EQ(e.Text(), text);
    EXPECT_EQ(Slurp(p), data) << "a refused file is left as it came";
  }
}

TEST_F(Installer, TheBuiltInKeyRefusesATestSignature) {
  // Only builds with test hooks take another key, and only from the environment.
  tests::support::ScopedEnv none("QUARN_UPDATE_PUBLIC_KEY", nullptr);
  EXPECT_TRUE(VerifyInstaller(File(key_.Sign("payload")))) << "signed by a key that is not the release key";
}

class DataDir : public testing::Test {
 protected:
  tests::support::TempDir tmp_;
  tests::support::ScopedEnv env_{"TMPDIR", &tmp_.Path()};
  const std::string dir_ = tmp_ / kDataDirName;
};

TEST_F(DataDir, CreatedPrivateWhenMissing) {
  auto d = assertDatadir();
  ASSERT_TRUE(d) << d.error().Text();
  EXPECT_EQ(*d, dir_);
  struct stat st {};
  ASSERT_EQ(::lstat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataDir, AnythingButAPrivateFolderIsRefused) {
  const std::string elsewhere = tmp_ / "elsewhere";
  ::mkdir(elsewhere.c_str(), 0700);
  struct Case {
    std::function<void()> make;
    std::string text;
  };
  const Case cases[] = {
      {[&] { Put(dir_, "x"); }, "Path '" + dir_ + "' exists but isn't a directory!"},
      {[&] { ::symlink(elsewhere.c_str(), dir_.c_str()); }, "Path '" + dir_ + "' is not a private directory"},
      {[&] {
         ::mkdir(dir_.c_str(), 0700);
         ::chmod(dir_.c_str(), 0777);
       },
       "Path '" + dir_ + "' is not a private directory"},
      {[&] {
         ::mkdir(dir_.c_str(), 0700);
         ::chmod(dir_.c_str(), 0770);
       },
       "Path '" + dir_ + "' is not a private directory"},
      // Another account's folder, however closed: its owner could put an installer there.
      {[&] {
         ::mkdir(dir_.c_str(), 0700);
         ASSERT_EQ(::chown(dir_.c_str(), ::geteuid() == 65534 ? 65533 : 65534, 65534), 0) << std::strerror(errno);
       },
       "Path '" + dir_ + "' is not a private directory"},
  };
  for (const auto& c : cases) {
    // Only root can give a folder to another account.
    if (&c == &cases[std::size(cases) - 1] && ::geteuid() != 0) continue;
    std::filesystem::remove_all(dir_);
    c.make();
    auto d = assertDatadir();
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().Text(), c.text);
  }
  std::filesystem::remove_all(dir_);
  ::mkdir(dir_.c_str(), 0755);  // made by an older release: nobody else can write it
  EXPECT_TRUE(assertDatadir());
}

// Runs fn as the account in a child process; what it returns, "" when it could not run.
std::string AsAccount(const tests::support::LocalAccount& who, const std::function<std::string()>& fn) {
  int out[2];
  if (::pipe(out) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    const std::string r = who.Become() ? fn() : "could not become " + who.name;
    [[maybe_unused]] ssize_t w = ::write(out[1], r.data(), r.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string r;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return r;
}

// Root's installer runs from its update folder: in a temporary folder that every
// account writes, another account could make that folder first and stop every update
// for good. Root's lies apart, while an ordinary account's job keeps its check.
TEST(RootDataDir, AFolderPlantedInASharedTemporaryFolderStopsNoUpdate) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  std::string why;
  auto plain = tests::support::TestAccount(why);
  if (!plain) GTEST_SKIP() << why;
  tests::support::TempDir shared, app;
  ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);  // as /tmp is
  tests::support::ScopedEnv tmpEnv("TMPDIR", &shared.Path());
  tests::support::ScopedEnv appEnv("APPDATA", &app.Path());
  const std::string planted = shared / kDataDirName;
  if (AsAccount(*plain, [&] { return std::to_string(::mkdir(planted.c_str(), 0755)); }) != "0") {
    GTEST_SKIP() << plain->name << " cannot reach " << shared.Path();
  }
  struct stat st {};
  ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, plain->uid);

  auto d = assertDatadir();
  ASSERT_TRUE(d) << d.error().Text();
  EXPECT_EQ(*d, app / "torvik/" + kDataDirName);
  ASSERT_EQ(::lstat(d->c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The ordinary account's job: a folder of another account in its temporary folder
  // still refuses it.
  std::filesystem::remove_all(planted);
  ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
  EXPECT_EQ(AsAccount(*plain,
                      [] {
                        auto r = assertDatadir();
                        return r ? "accepted " + *r : r.error().Text();
                      }),
            "Path '" + planted + "' is not a private directory");
}

class UpdateJob : public DataDir {
 protected:
  void SetUp() override {
    job_ = tests::support::StartWithBackupJob(srv_, args_, "alice1", "secret", "", "");
    ASSERT_FALSE(job_.empty());
    waits_ = lib::context::WithClock(ctx_, clock_);
    hooks_ = DefaultHooks();
    hooks_.Out = [this](std::string_view l) { out_.emplace_back(l); };
    hooks_.FreeSpace = [this](const std::string&) { return free_; };
    hooks_.Verify = [this](const std::string& p) { return VerifyInstaller(p, key_.Public()); };
    hooks_.RunBinary = [this](const std::string& p) {
      started_ = p;
      startedContent_ = Slurp(p);
      return Error();
    };
  }
  // Runs the job body, moving the fake clock on until it returns.
  job::CommandCompletion Run() {
    job::CommandCompletion cc;
    job::JobToJobInProgress(ctx_, args_, job_, [&](const Context&, job::JobInProgress& jip) {
      auto fut = std::async(std::launch::async, [&] { return runUpdatePrepare_internal(waits_, args_, jip, hooks_); });
      while (fut.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) clock_->AdvanceToNext();
      cc = fut.get();
    });
    return cc;
  }
  std::vector<std::string> Log() { return tests::support::UploadedMessages(srv_, job_); }
  bool Has(const std::string& line) {
    auto l = Log();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  std::vector<std::string> Folders() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) out.push_back(e.path().string());
    return out;
  }

  BackupServer srv_;
  config::CommandLineArguments args_;
  std::string job_;
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  Context ctx_ = Context::Background();
  Context waits_;  // the installer's waits, on the fake clock
  Hooks hooks_;
  TestKey key_;
  uint64_t free_ = 1ull << 40;
  std::vector<std::string> out_;
  std::string started_, startedContent_;
};

TEST_F(UpdateJob, SignedInstallerStartsAndItsFolderStaysForTheCleanUp) {
  const std::string payload(100, 'i');
  srv_.SetSoftwareUpdate(kPlatform, key_.Sign(payload));
  auto cc = Run();
  EXPECT_EQ(cc.Sev, libquarn::Severity::Warning);
  ASSERT_FALSE(started_.empty());
  EXPECT_EQ(startedContent_, payload) << "the trailer is cut off before the start";
  EXPECT_TRUE(Has("Downloading update..."));
  EXPECT_TRUE(Has("Download complete (" + std::to_string(payload.size() + kTrailerSize) + " bytes), updating..."));
  EXPECT_TRUE(Has("Waiting for installer to complete... (120s)"));
  EXPECT_TRUE(Has("Installation stalled (no progress after 150s)"));
  EXPECT_EQ(out_.front(), "CONTROL MAX 100");
  EXPECT_EQ(out_.back(), "CONTROL SET 100");
  for (const auto& l : out_) {
    if (l.starts_with("CONTROL SET ")) {
      EXPECT_EQ(std::stoi(l.substr(12)) % 5, 0) << l;
    }
  }
  // The installer may still be running from the folder.
  const std::string folder = std::filesystem::path(started_).parent_path().string();
  ASSERT_EQ(Folders(), std::vector<std::string>{folder});
  EXPECT_TRUE(std::filesystem::path(folder).filename().string().starts_with(kFolderPrefix));
  EXPECT_EQ(Slurp(folder + "/jobinfo.dat"), R"({"Ref":")" + job_ + R"(","RemoteHash":")" +
                                                args_.GetHashIdentifier() + R"("})");
  struct stat st {};
  ::stat((folder + "/jobinfo.dat").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UpdateJob, WithoutALengthProgressCountsAgainstTwentyMiB) {
  srv_.SetSoftwareUpdate(kPlatform, key_.Sign(std::string(100, 'i')), false);
  Run();
  EXPECT_FALSE(started_.empty());
  // The whole download is a sliver of 20 MiB: the bar stays at its start.
  const std::vector<std::string> want = {"CONTROL MAX 100", "CONTROL SET 10", "Downloading... (0.0%)", "CONTROL SET 10",
                                         "CONTROL SET 90", "CONTROL SET 100"};
  EXPECT_EQ(out_, want);
  srv_.SetSoftwareUpdate(kPlatform, key_.Sign(std::string(100, 'i')), true);
  out_.clear();
  Run();
  EXPECT_EQ(out_.at(2), "Downloading... (100.0%)");
}

TEST_F(UpdateJob, UnsignedOrTamperedInstallerNeverRuns) {
  std::string tampered = key_.Sign("release");
  tampered[0] ^= 1;
  for (const std::string& body : {std::string("#!/bin/sh\ntouch marker\n"), tampered}) {
    started_.clear();
    srv_.SetSoftwareUpdate(kPlatform, body);
    auto cc = Run();
    EXPECT_EQ(cc.Sev, libquarn::Severity::Error);
    EXPECT_TRUE(started_.empty());
    auto log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().starts_with("Can't run update file: the installer's signature")) << log.back();
    EXPECT_TRUE(Folders().empty()) << "the download is deleted";
  }
}

TEST_F(UpdateJob, LowFreeSpaceWarnsBelowFiveHundredMiB) {
  srv_.SetSoftwareUpdate(kPlatform, "unsigned");
  auto warnings = [&] {
    auto log = Log();
    return std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("Warning: Only "); });
  };
  free_ = 524'288'000;
  Run();
  EXPECT_EQ(warnings(), 0);
  free_ = 524'287'999;
  Run();
  EXPECT_EQ(warnings(), 1);
}

TEST_F(UpdateJob, FailedDownloadFailsTheJob) {
  // No update is offered: the server answers 404.
  auto cc = Run();
  EXPECT_EQ(cc.Sev, libquarn::Severity::Error);
  ASSERT_FALSE(Log().empty());
  EXPECT_TRUE(Log().back().starts_with("Can't download update: ")) << Log().back();
  EXPECT_TRUE(Folders().empty());
}

TEST_F(UpdateJob, CleanUpCompletesTheWaitingJobWithTheInstallersLog) {
  ASSERT_TRUE(assertDatadir());
  const std::string mine = dir_ + "/software-update-a";
  const std::string foreign = dir_ + "/software-update-b";
  ::mkdir(mine.c_str(), 0700);
  ::mkdir(foreign.c_str(), 0700);
  Put(mine + "/jobinfo.dat", R"({"Ref":")" + job_ + R"(","RemoteHash":")" + args_.GetHashIdentifier() + R"("})");
  Put(mine + "/install.log", "one\ntwo\nthree");
  auto other = args_;
  other.Password = "another";
  Put(foreign + "/jobinfo.dat", R"({"Ref":"x","RemoteHash":")" + other.GetHashIdentifier() + R"("})");
  Put(dir_ + "/software-update-file", "not a folder");

  testing::internal::CaptureStderr();
  ASSERT_FALSE(CleanUpSoftwareUpdates(ctx_, args_));
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(Log(), (std::vector<std::string>{"Now running updated software (20.2.0).", "Installation log:", "one",
                                             "two", "three"}));
  auto j = srv_.FindJob(job_);
  ASSERT_TRUE(j);
  EXPECT_EQ(tests::support::FieldIn(j->Completion, "SetStatus"), "5000");
  EXPECT_FALSE(std::filesystem::exists(mine));
  EXPECT_TRUE(std::filesystem::exists(foreign)) << "another account's update is left alone";
  EXPECT_EQ(err, "Updater: Software update belongs to a different product (found '" + other.GetHashIdentifier() +
                     "' expected '" + args_.GetHashIdentifier() + "')\n");
}

}  // namespace
}  // namespace quarnc::tasks::update

namespace quarnc::tasks::update {
namespace {

TEST_F(UpdateJob, CleanUpLeavesTheFolderOfAJobStillRunning) {
  ASSERT_TRUE(assertDatadir());
  const std::string folder = dir_ + "/software-update-r";
  ::mkdir(folder.c_str(), 0700);
  Put(folder + "/jobinfo.dat", R"({"Ref":")" + job_ + R"(","RemoteHash":")" + args_.GetHashIdentifier() + R"("})");
  // As the job process holds it while it waits for its installer.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_FALSE(CleanUpSoftwareUpdates(ctx_, args_));
  EXPECT_TRUE(std::filesystem::exists(folder));
  EXPECT_TRUE(srv_.FindJob(job_)->Completion.empty());
  ::close(fd);  // the job process ended
  ASSERT_FALSE(CleanUpSoftwareUpdates(ctx_, args_));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(tests::support::FieldIn(srv_.FindJob(job_)->Completion, "SetStatus"), "5000");
}

}  // namespace
}  // namespace quarnc::tasks::update

namespace quarnc::tasks::update {
namespace {

// The clean-up runs as root: a data folder that another account made (here before the
// service ever did) holds whatever it planted, such as a log that is a link to a file
// only root may read, in an update folder that names a job of the account's choice.
TEST_F(UpdateJob, CleanUpSkipsAFolderOfAnotherAccountAndReadsNoLinks) {
  std::string why;
  auto other = tests::support::TestAccount(why);
  if (!other) GTEST_SKIP() << why;
  const std::string secret = tmp_ / "root-only";
  Put(secret, "ROOT SECRET");
  ::chmod(secret.c_str(), 0600);
  auto plant = [&](const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    Put(folder + "/jobinfo.dat", R"({"Ref":")" + job_ + R"(","RemoteHash":")" + args_.GetHashIdentifier() + R"("})");
    ASSERT_EQ(::symlink(secret.c_str(), (folder + "/install.log").c_str()), 0);
  };
  ::mkdir(dir_.c_str(), 0755);
  plant(dir_ + "/software-update-x");
  for (const std::string& p : {dir_, dir_ + "/software-update-x", dir_ + "/software-update-x/jobinfo.dat"}) {
    ASSERT_EQ(::lchown(p.c_str(), other->uid, other->gid), 0);
  }
  testing::internal::CaptureStderr();
  ASSERT_FALSE(CleanUpSoftwareUpdates(ctx_, args_));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Updater: Path '" + dir_ + "' is not a private directory\n");
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(srv_.FindJob(job_)->Completion.empty());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/software-update-x/jobinfo.dat")) << "nothing it did not check is removed";

  // In a folder of its own, a log that is a link is not followed and a record that
  // another account owns is not taken.
  std::filesystem::remove_all(dir_);
  ASSERT_TRUE(assertDatadir());
  plant(dir_ + "/software-update-y");
  plant(dir_ + "/software-update-z");
  ASSERT_EQ(::lchown((dir_ + "/software-update-z/jobinfo.dat").c_str(), other->uid, other->gid), 0);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(CleanUpSoftwareUpdates(ctx_, args_));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Log(), (std::vector<std::string>{"Now running updated software (20.2.0).", "No additional detail"}));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/software-update-y"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/software-update-z"));
  EXPECT_EQ(err, "Updater: open " + dir_ + "/software-update-z/jobinfo.dat: not a file of this account\n");
  EXPECT_EQ(err.find("ROOT SECRET"), std::string::npos);
}

// The download is written only while it fits: what the server announced, the free
// space (and a fixed ceiling); past it the job fails and the partial file goes.
TEST_F(UpdateJob, ADownloadThatDoesNotFitFailsAndLeavesNothing) {
  const std::string body = key_.Sign(std::string(2000, 'i'));
  free_ = 1000;
  for (bool withLength : {true, false}) {
    SCOPED_TRACE(withLength);
    srv_.SetSoftwareUpdate(kPlatform, body, withLength);
    auto cc = Run();
    EXPECT_EQ(cc.Sev, libquarn::Severity::Error);
    EXPECT_TRUE(started_.empty());
    auto log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), withLength ? "Can't download update: the update's " + std::to_string(body.size()) +
                                           " bytes do not fit into the 1000B of free disk space"
                                     : "Can't download update: the update does not fit into the 1000B of free disk space");
    EXPECT_TRUE(Folders().empty()) << "the partial download is deleted";
  }
}

}  // namespace
}  // namespace quarnc::tasks::update
