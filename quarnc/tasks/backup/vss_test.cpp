/*
 * Tests the shadow-copy steps against a scripted library: the fixture tests write a scenario file,
 * start the library afresh and check log lines, timing and the library's call log. A fake clock
 * carries the retry waits, and priority changes are recorded instead of applied. VssSteps covers
 * attempts, retries and per-volume copies. WriterFiles adds a job on a test backup server for the
 * backup of a writer's files. The VssTexts tests need no library and check path settings and text
 * conversions.
 */
#include "quarnc/tasks/backup/vss.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine1/filter/rewrite/rewrite.h"
#include "lib/clock/clock.h"
#include "lib/cpupriority/cpupriority.h"
#include "lib/fs/fs.h"
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/tasks/backup/file.h"
#include "tests/support/backup_server.h"
#include "tests/support/server_job.h"
#include "tests/support/clock_driver.h"
#include "tests/support/engine_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace quarnc::tasks::backup {
namespace {

using tests::support::ReadWhole;
using tests::support::WriteFile;

// A captured log line with its time, so that a test can check both the wording and the wait before
// it.
struct Line {
  std::string text;
  std::chrono::seconds at;  // since the test's start, on the fake clock
};

// Runs the shadow-copy steps against the stand-in library beside the test binary, each
// test with its own scenario, on a fake clock, collecting the log lines.
class VssSteps : public testing::Test {
 protected:
  // The hook records the requested class and reports success, so the test process keeps its own
  // priority. It captures this, which is why TearDown must remove it before the fixture is
  // destroyed.
  void SetUp() override {
    lib::cpupriority::ResetForTest();
    lib::cpupriority::SetPriorityClassForTest([this](uint32_t c) {
      classes_.push_back(c);
      return lib::Error();
    });
  }
  void TearDown() override {
    lib::cpupriority::SetPriorityClassForTest(nullptr);
    lib::cpupriority::ResetForTest();
  }
  // Call this before the steps under test. It removes the old call log first, so Count starts from
  // zero, also when a test sets a second scenario.
  void Scenario(const std::string& text) {
    std::filesystem::remove(tmp_ / "calls.log");
    WriteFile(tmp_ / "scenario", "log " + (tmp_ / "calls.log") + "\n" + text);
    // Loads the library on the first test; every test starts it afresh.
    ASSERT_FALSE(shadowkit::Handle().InitLibrary());
  }
  // Also asserts that the lines are Info: the shadow-copy steps log their trouble as information
  // and leave the severity of the outcome to their caller.
  VssLog Log() {
    return [this](std::string_view m, libquarn::Severity s) {
      EXPECT_EQ(s, libquarn::Severity::Info) << m;
      lines_.push_back({std::string(m), std::chrono::duration_cast<std::chrono::seconds>(clock_->Now() - start_)});
    };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
  }
  // Reads the log file anew on each call, so it can be used in the middle of a step, such as
  // inside a callback.
  size_t Count(const std::string& text) const {
    std::string calls = ReadWhole(tmp_ / "calls.log");
    size_t n = 0;
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }
  // The clock is driven while the call waits, so minutes of retry delay pass on the fake clock and
  // not in real time.
  std::optional<vssSnapshotAttempt> WithRetry(const vssSnapshotTarget& t) {
    std::optional<vssSnapshotAttempt> got;
    tests::support::DriveUntilDone(*clock_, {[&] { got = NewVSSSnapshotAttemptWithRetry(ctx_, Log(), t); }});
    return got;
  }
  // The mount point that holds the temp directory, so paths under tmp_ belong to this volume and
  // move with it.
  std::string Volume() { return *lib::fs::GetVolumeMountPointFor(tmp_.Path()); }

  // The order of these members matters: scenarioPath_ is built from tmp_, env_ points at
  // scenarioPath_, and start_ and ctx_ need clock_.
  tests::support::TempDir tmp_{"vsssteps"};
  std::string scenarioPath_ = tmp_ / "scenario";
  tests::support::ScopedEnv env_{"QUARN_SHADOWKIT_SCENARIO", &scenarioPath_};
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::clock::TimePoint start_ = clock_->Now();
  lib::context::Context ctx_ = lib::context::WithClock(lib::context::Context::Background(), clock_);
  std::vector<Line> lines_;
  std::vector<uint32_t> classes_;
};

// perform_b fails in each attempt with no message that marks it permanent, so all five attempts
// are used up.
TEST_F(VssSteps, TransientFailureIsRetriedFiveTimesWithGrowingWaits) {
  Scenario("fail perform_b * 5\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  EXPECT_FALSE(WithRetry(t));
  // No wait after the fifth attempt: the caller goes on at once.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(clock_->Now() - start_), std::chrono::seconds(270));
  // "Taking filesystem snapshot..." is logged once per attempt here, so its times are the starts
  // of the attempts.
  std::vector<std::chrono::seconds> starts;
  std::vector<std::string> retries;
  for (const auto& l : lines_) {
    if (l.text == "Taking filesystem snapshot...") starts.push_back(l.at);
    if (l.text.rfind("Failed to perform", 0) == 0) retries.push_back(l.text);
  }
  using std::chrono::seconds;
  // The waits of 0, 45, 90 and 135 seconds add up: the second attempt starts at 0, the third at
  // 45, the fourth at 45 + 90 = 135 and the fifth at 135 + 135 = 270.
  EXPECT_EQ(starts, (std::vector<seconds>{seconds(0), seconds(0), seconds(45), seconds(135), seconds(270)}));
  ASSERT_EQ(retries.size(), 5u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(retries[i], "Failed to perform VSS snapshot on volume [" + Volume() + "], retrying soon [" +
                              std::to_string(i + 1) + " / 5]...");
  // The last failure announces no retry.
  EXPECT_EQ(retries[4], "Failed to perform VSS snapshot on volume [" + Volume() + "]");
  // One free per attempt, each with 0, shows that no failed attempt keeps its handle.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref="), 5u);
  EXPECT_EQ(Count("\tflag=0\n"), 5u);
  // Low priority for each attempt, normal again after it.
  ASSERT_EQ(classes_.size(), 10u);
  // The ten recorded classes are five pairs. Masking checks that the class bit is set and
  // tolerates other bits in the value.
  EXPECT_EQ(classes_.front() & lib::cpupriority::kBelowNormalPriorityClass, lib::cpupriority::kBelowNormalPriorityClass);
  EXPECT_EQ(classes_.back() & lib::cpupriority::kNormalPriorityClass, lib::cpupriority::kNormalPriorityClass);
}

// The message is pumped before the AddVolumePath error is handled, so the first attempt already
// counts as permanent and no retry line appears.
TEST_F(VssSteps, UnsupportedVolumeIsPermanentAndNamesItsFilesystem) {
  Scenario("message addVolumePath * {FATAL_PREFIX}{ERR_TAKE_SNAPSHOT} 0x8004230e\nfail addVolumePath * 5\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  EXPECT_FALSE(WithRetry(t));
  auto fsname = lib::ntapi::detectfilesystem::DetectFilesystem(Volume());
  // The filesystem line is logged only for a volume that is not NTFS, so the test insists on a
  // temp directory on such a volume.
  ASSERT_TRUE(fsname && !fsname->empty() && *fsname != "NTFS");
  // substr(9) cuts the first nine characters of the error text, and the literal "Syscall: " put in
  // their place is nine long as well, so only the remainder is taken from SyscallError.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Taking filesystem snapshot...",
                         "VSS Error: Couldn't take snapshot 0x8004230e",
                         "VSS::AddVolumePath: Syscall: " + shadowkit::SyscallError(5).Text().substr(9),
                         "Failed to perform VSS snapshot on volume [" + Volume() + "]",
                         "Cannot take VSS snapshot of '" + *fsname + "' filesystem (expected NTFS)",
                     }));
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);
}

// Feeds single messages straight to PumpVSSMessagesToJob, so the flags depend on the message alone
// and not on a failing step.
TEST_F(VssSteps, MessagesThatMakeAFailurePermanent) {
  struct Case {
    std::string message;
    bool permanent, unsupported;
  };
  // Each pattern of the table has a case. The two 0x80042308 cases differ only in the call they
  // name, and 0x8004230e is the one that also sets unsupported.
  const Case cases[] = {
      {"E_ACCESSDENIED 80070005", true, false},
      {"hr = 0x8004230d", true, false},
      {"hr = 0x8004230e", true, true},
      {"hr = 0x800423f4", true, false},
      {"hr = 0x8004231f", true, false},
      {"IVssBackupComponents::AddToSnapshotSet failed 0x80042308", true, false},
      {"IVssBackupComponents::GatherWriterMetadata failed 0x80042308", false, false},
      {"hr = 0x8004230c", true, false},
      {"{ERR_NO_COMPONENT}", true, false},
      {"{FATAL_PREFIX}{ERR_BAD_GUID}", true, false},
      {"hr = 0X8004230D", false, false},  // the codes are matched case-sensitively
      {"{WARNING_PREFIX}{ERR_NOT_READY}", false, false},
  };
  // Each case gets its own scenario, handle and attempt. The flags are only raised, so a reused
  // attempt would carry them into the next case.
  for (const auto& c : cases) {
    Scenario("message new * " + c.message + "\n");
    auto ss = shadowkit::Handle().NewSnapshot();
    ASSERT_TRUE(ss);
    vssSnapshotAttempt a;
    a.ss = std::move(*ss);
    // No error means that the queue was drained; a message that makes the failure permanent is not
    // an error of the pump itself.
    EXPECT_FALSE(a.PumpVSSMessagesToJob(Log()));
    EXPECT_EQ(a.failureIsPermanent, c.permanent) << c.message;
    EXPECT_EQ(a.unsupportedVolumeType, c.unsupported) << c.message;
    a.ss->Free(0).Ignore();
  }
  // Without a handle the pump has to report an error instead of calling through a null pointer.
  vssSnapshotAttempt none;
  lines_.clear();
  EXPECT_EQ(none.PumpVSSMessagesToJob(Log()).Text(), "VSS snapshot not present");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"VSS snapshot not present"}));
}

TEST_F(VssSteps, PermanentEndsWithoutLibraryCallsOrVolumes) {
  // A vssadmin script placed first on PATH names no writer, so the writer check cannot find the
  // Hyper-V writer.
  tests::support::TempDir bin("vssbin");
  WriteFile(bin / "vssadmin", "#!/bin/sh\necho 'no writers'\n");
  ::chmod((bin / "vssadmin").c_str(), 0755);
  std::string path = bin.Path() + ":/usr/bin:/bin";
  tests::support::ScopedEnv pathEnv("PATH", &path);
  Scenario("");

  vssSnapshotTarget hyperv;
  hyperv.WriterComponents[shadowkit::HyperVWriter().CurlyBraceString()] = {};
  EXPECT_FALSE(WithRetry(hyperv));
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "VSS::ContainsWriter: Hyper-V VSS Writer not found on this PC",
                         "The Hyper-V VSS Writer is only available on Windows Server.",
                         "Failed to perform VSS snapshot",
                     }));
  // The missing writer ends the attempt before a handle is made. Scenario is called once in this
  // test, so later counts add up over all its parts.
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 0u);

  lines_.clear();
  // An empty target skips the writer check, makes a handle and stops at the volume count, which is
  // permanent.
  EXPECT_FALSE(WithRetry(vssSnapshotTarget{}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Taking filesystem snapshot...",
                                               "No volumes marked for inclusion in VSS snapshot",
                                               "Failed to perform VSS snapshot"}));

  // A key that is not a GUID is skipped by the writer check and fails the writer step of
  // every attempt: retried until the five are used up.
  lines_.clear();
  vssSnapshotTarget bad;
  bad.WriterComponents["{not-a-guid}"] = {};
  EXPECT_FALSE(WithRetry(bad));
  EXPECT_EQ(Texts()[0], "'{not-a-guid}' is not a valid VSS Writer GUID");
  EXPECT_EQ(Texts().back(), "Failed to perform VSS snapshot");
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 6u);  // the no-volumes attempt and five more
}

// A short list of mount paths is a transient failure: the attempt is released and the retry
// follows without a wait.
TEST_F(VssSteps, FewerMountPathsThanVolumesFailsTheAttempt) {
  Scenario("mountlimit 1 0\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  auto got = WithRetry(t);
  ASSERT_TRUE(got);  // the second attempt reports its mount path
  // No mount line in the scenario gives another location, so the library reports the volume itself
  // as its mount path.
  EXPECT_EQ(got->vssSnapshotMountPaths, std::vector<std::string>{Volume()});
  std::vector<std::string> texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "VSS::GetMountPath: the library reported 0 mount paths for 1 volumes"),
            texts.end());
  // This is the free of the failed first attempt. The successful one is still held here, and the
  // test as its holder frees it below.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u);
  got->ss->Free(1).Ignore();
}

// b is passed before a to show that input order is kept, and the relative path, which has no mount
// point, must come back as given.
TEST_F(VssSteps, RunWithVSSRewritesPathsIntoTheCopiesAndFreesAfterTheCallback) {
  std::string copy = tmp_ / "copy";
  Scenario("mount " + Volume() + " " + copy + "\n");
  std::string a = tmp_ / "Data/a", b = tmp_ / "Data/b";
  std::vector<std::string> seenVolumes, seenPaths;
  // 99 is neither 0 nor 1, so the later check for 0 also proves that the callback ran.
  size_t freesDuringCallback = 99;
  tests::support::DriveUntilDone(*clock_, {[&] {
    runWithVSS(ctx_, Log(), {b, a, "relative/none"},
               [&](const std::vector<std::string>& v, const std::vector<std::string>& p) {
                 seenVolumes = v;
                 seenPaths = p;
                 freesDuringCallback = Count("shadowkit_snapshot_free");
               });
  }});
  EXPECT_TRUE(seenVolumes.empty());
  engine1::filter::rewrite::RewriteRootPathSet expect;
  expect.Purport(Volume(), copy);
  EXPECT_EQ(seenPaths, (std::vector<std::string>{expect.Apply(b), expect.Apply(a), "relative/none"}));
  // Rules out a rewrite that changes nothing, which the comparison with expect alone would accept.
  EXPECT_NE(seenPaths[0], b);
  EXPECT_EQ(freesDuringCallback, 0u);
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=1\n"), 1u);

  // A volume whose copy cannot be taken reaches the callback unchanged, named as such.
  Scenario("message perform_b * 0x8004230c\nresult perform_b * 1\n");
  tests::support::DriveUntilDone(*clock_, {[&] {
    runWithVSS(ctx_, Log(), {a}, [&](const std::vector<std::string>& v, const std::vector<std::string>& p) {
      seenVolumes = v;
      seenPaths = p;
    });
  }});
  EXPECT_EQ(seenVolumes, std::vector<std::string>{Volume()});
  EXPECT_EQ(seenPaths, std::vector<std::string>{a});
  // 0x8004230c is permanent, so the volume is given up after one attempt. The second Scenario call
  // removed the old log, so the first snapshot is not counted.
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);
}

// The writer-files backup up to the engine run, with a job on the test backup server.
class WriterFiles : public VssSteps {
 protected:
  // The base SetUp runs first. The script prints the System writer's own identifier, so the writer
  // check passes and the attempt goes on to the library.
  void SetUp() override {
    VssSteps::SetUp();
    id_ = tests::support::StartWithBackupJob(srv_, args_, "alice1", "secret", "src", "dst");
    ASSERT_FALSE(id_.empty());
    WriteFile(bin_ / "vssadmin", "#!/bin/sh\necho \"Writer name: 'System Writer'   Writer Id: {" +
                                     shadowkit::SystemWriter().canonical +
                                     "}   Writer Instance Id: {00000000-1111-2222-3333-444444444444}   State: [1]\"\n");
    ::chmod((bin_ / "vssadmin").c_str(), 0755);
  }
  // Runs the backup of the System writer's files; the job's lines as uploaded.
  job::CommandCompletion Run(std::vector<std::string>& uploaded) {
    // cc is declared outside the inner scope because jip ends in it. WaitClose comes before the
    // server's job is read, so that the uploaded lines are complete.
    job::CommandCompletion cc;
    {
      job::JobInProgress jip(ctx_, args_, id_);
      vssSnapshotTarget t;
      t.Volumes = {"ignored"};
      t.WriterComponents[shadowkit::SystemWriter().CurlyBraceString()] = {};
      tests::support::DriveUntilDone(*clock_, {[&] {
        cc = runBackupset_vssTargetAffectedFiles(ctx_, args_, jip, "src", {}, t, {"extra"});
      }});
      jip.WaitClose();
    }
    auto job = srv_.FindJob(id_);
    // The severity goes in front as its character, so tests look for "E ..." for an error and "I
    // ..." for information.
    for (const auto& e : job->Entries) uploaded.push_back(std::string(1, char(e.Severity)) + " " + e.Message);
    return cc;
  }
  // bin_, path_ and pathEnv_ must stay in this order, as each is built from the one before it.
  tests::support::TempDir bin_{"vssbin"};
  std::string path_ = bin_.Path() + ":/usr/bin:/bin";
  tests::support::ScopedEnv pathEnv_{"PATH", &path_};
  tests::support::BackupServer srv_;
  config::CommandLineArguments args_;
  std::string id_;
};

TEST_F(WriterFiles, AWriterWithoutFilesGivesNoVolumeToSnapshot) {
  Scenario("");
  std::vector<std::string> lines;
  job::CommandCompletion cc = Run(lines);
  // The shadow copy covers only the volumes of the writer's files: with none, the
  // attempt has nothing to snapshot and is not retried.
  EXPECT_EQ(cc.Sev, libquarn::Severity::Error);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I No volumes marked for inclusion in VSS snapshot"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E Failed to communicate with selected VSS writer."), lines.end());
  EXPECT_EQ(Count("path=ignored"), 0u);  // the target's own volumes were replaced
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);
  // Freed with 0 by the failed attempt itself; the step returns before it sets up its own release,
  // so there is no second free.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u);
}

// The fail line makes AddWriter return an error, and the message marks that failure permanent; a
// pumped message alone would not end the attempt.
TEST_F(WriterFiles, AWriterThatCannotBeSnapshottedFailsTheItem) {
  Scenario("fail addWriter * 5\nmessage addWriter * {FATAL_PREFIX}{ERR_BAD_GUID}\n");
  std::vector<std::string> lines;
  job::CommandCompletion cc = Run(lines);
  EXPECT_EQ(cc.Sev, libquarn::Severity::Error);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E Failed to communicate with selected VSS writer."), lines.end());
  // The log carries the translated text, although the match that made the failure permanent was on
  // {ERR_BAD_GUID}.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I VSS Error: Couldn't parse GUID."), lines.end());
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);  // permanent: no retry
}

TEST_F(WriterFiles, CancelledFilesBackupRunsNoEngine) {
  Scenario("");
  // Cancelled before the step starts, so the step has to notice it before it reaches the engine.
  auto cancel = lib::context::WithCancel(ctx_);
  cancel.cancel(lib::Error());
  job::CommandCompletion cc;
  {
    job::JobInProgress jip(ctx_, args_, id_);
    fileTypeEngineProps props;
    props.include = {tmp_ / "Data"};
    props.useWinVSS = true;
    tests::support::DriveUntilDone(*clock_, {[&] {
      cc = runBackupset_fileType_interiorVSS(cancel.ctx, jip, "src", {}, props);
    }});
    jip.WaitClose();
  }
  EXPECT_TRUE(cc.WasCancelled);
  // Cancellation is reported as a warning, not as an error.
  EXPECT_EQ(cc.Sev, libquarn::Severity::Warning);
  auto job = srv_.FindJob(id_);
  std::vector<std::string> lines;
  for (const auto& e : job->Entries) lines.push_back(std::string(1, char(e.Severity)) + " " + e.Message);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "W Cancelled"), lines.end());
  for (const auto& l : lines) EXPECT_EQ(l.find("backup engine"), std::string::npos) << l;
}

// The volume roots end in a slash and the mount paths do not, yet "/srv/db/a.mdf" becomes
// "/snap/1/db/a.mdf" with a single separator. "/other/file" lies on neither volume and is left
// alone.
TEST(VssTexts, WriterFilesAreReadFromTheCopyAndRecordedUnderTheirOwnPaths) {
  fileTypeEngineProps p = writerFilesProps({"/srv/", "/home/"}, {"/snap/1", "/snap/2"},
                                           {"/srv/db/a.mdf", "/home/x/log.ldf", "/other/file"}, {"/srv/db/*.tmp"},
                                           {"/home/x/skip"});
  EXPECT_EQ(p.include, (std::vector<std::string>{"/snap/1/db/a.mdf", "/snap/2/x/log.ldf", "/other/file"}));
  // The writer's exclusion comes first and the extra one second, each moved into the copy of its
  // own volume; the wildcard is kept as it is.
  EXPECT_EQ(p.exclude, (std::vector<std::string>{"/snap/1/db/*.tmp", "/snap/2/x/skip"}));
  EXPECT_TRUE(p.regexclude.empty());
  EXPECT_TRUE(p.rescanUnchanged);
  EXPECT_FALSE(p.useWinVSS || p.confirmEFS || !p.smbAuth.empty());
  // The engine records what it reads from a copy under the volume it was taken of.
  EXPECT_EQ(p.rewrites.Apply("/snap/1/db/a.mdf"), "/srv/db/a.mdf");
  EXPECT_EQ(p.rewrites.Apply("/snap/2/x/log.ldf"), "/home/x/log.ldf");
}

TEST(VssTexts, BackupTypesComponentTypesAndDescriptions) {
  const std::pair<const char*, int64_t> modes[] = {{"FULL", 1}, {"INCREMENTAL", 2}, {"DIFFERENTIAL", 3},
                                                   {"LOG", 4},  {"COPY", 5},        {"OTHER", 6}};
  // -1 lies outside 1 to 6, so a mode that is wrongly rejected shows up as a mismatch.
  for (const auto& [text, value] : modes) EXPECT_EQ(stringToIncrementalMode(text).value_or(-1), value) << text;
  EXPECT_EQ(stringToIncrementalMode("full").error().Text(), "Unknown backup mode 'full'");
  EXPECT_EQ(stringToCType("VSS_CT_DATABASE").value_or(-1), 1);
  EXPECT_EQ(stringToCType("VSS_CT_FILEGROUP").value_or(-1), 2);
  EXPECT_EQ(stringToCType("VSS_CT_OTHER").error().Text(), "Unknown CType 'VSS_CT_OTHER'");
  vssSnapshotTarget t;
  EXPECT_EQ(t.Describe(), "VSS snapshot");
  t.Volumes = {"C:\\", "D:\\"};
  EXPECT_EQ(t.Describe(), "VSS snapshot on volume [C:\\ D:\\]");
}

}  // namespace
}  // namespace quarnc::tasks::backup
