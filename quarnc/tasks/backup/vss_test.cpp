#include "quarnc/tasks/backup/vss.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine1/filter/rewrite/rewrite.h"
#include "lib/clock/clock.h"
#include "lib/cpupriority/cpupriority.h"
#include "lib/fs/fs.h"
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"
#include "tests/support/clock_driver.h"
#include "tests/support/engine_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace quarnc::tasks::backup {
namespace {

using tests::support::ReadWhole;
using tests::support::WriteFile;

struct Line {
  std::string text;
  std::chrono::seconds at;  // since the test's start, on the fake clock
};

// Runs the shadow-copy steps against the stand-in library beside the test binary, each
// test with its own scenario, on a fake clock, collecting the log lines.
class VssSteps : public testing::Test {
 protected:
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
  void Scenario(const std::string& text) {
    std::filesystem::remove(tmp_ / "calls.log");
    WriteFile(tmp_ / "scenario", "log " + (tmp_ / "calls.log") + "\n" + text);
    // Loads the library on the first test; every test starts it afresh.
    ASSERT_FALSE(shadowkit::Handle().InitLibrary());
  }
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
  size_t Count(const std::string& text) const {
    std::string calls = ReadWhole(tmp_ / "calls.log");
    size_t n = 0;
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }
  std::optional<vssSnapshotAttempt> WithRetry(const vssSnapshotTarget& t) {
    std::optional<vssSnapshotAttempt> got;
    tests::support::DriveUntilDone(*clock_, {[&] { got = NewVSSSnapshotAttemptWithRetry(ctx_, Log(), t); }});
    return got;
  }
  std::string Volume() { return *lib::fs::GetVolumeMountPointFor(tmp_.Path()); }

  tests::support::TempDir tmp_{"vsssteps"};
  std::string scenarioPath_ = tmp_ / "scenario";
  tests::support::ScopedEnv env_{"QUARN_SHADOWKIT_SCENARIO", &scenarioPath_};
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::clock::TimePoint start_ = clock_->Now();
  lib::context::Context ctx_ = lib::context::WithClock(lib::context::Context::Background(), clock_);
  std::vector<Line> lines_;
  std::vector<uint32_t> classes_;
};

TEST_F(VssSteps, TransientFailureIsRetriedFiveTimesWithGrowingWaits) {
  Scenario("fail perform_b * 5\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  EXPECT_FALSE(WithRetry(t));
  std::vector<std::chrono::seconds> starts;
  std::vector<std::string> retries;
  for (const auto& l : lines_) {
    if (l.text == "Taking filesystem snapshot...") starts.push_back(l.at);
    if (l.text.rfind("Failed to perform", 0) == 0) retries.push_back(l.text);
  }
  using std::chrono::seconds;
  EXPECT_EQ(starts, (std::vector<seconds>{seconds(0), seconds(0), seconds(45), seconds(135), seconds(270)}));
  ASSERT_EQ(retries.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(retries[i], "Failed to perform VSS snapshot on volume [" + Volume() + "], retrying soon [" +
                              std::to_string(i + 1) + " / 5]...");
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref="), 5u);
  EXPECT_EQ(Count("\tflag=0\n"), 5u);
  // Low priority for each attempt, normal again after it.
  ASSERT_EQ(classes_.size(), 10u);
  EXPECT_EQ(classes_.front() & lib::cpupriority::kBelowNormalPriorityClass, lib::cpupriority::kBelowNormalPriorityClass);
  EXPECT_EQ(classes_.back() & lib::cpupriority::kNormalPriorityClass, lib::cpupriority::kNormalPriorityClass);
}

TEST_F(VssSteps, UnsupportedVolumeIsPermanentAndNamesItsFilesystem) {
  Scenario("message addVolumePath * {FATAL_PREFIX}{ERR_TAKE_SNAPSHOT} 0x8004230e\nfail addVolumePath * 5\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  EXPECT_FALSE(WithRetry(t));
  auto fsname = lib::ntapi::detectfilesystem::DetectFilesystem(Volume());
  ASSERT_TRUE(fsname && !fsname->empty() && *fsname != "NTFS");
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Taking filesystem snapshot...",
                         "VSS Error: Couldn't take snapshot 0x8004230e",
                         "VSS::AddVolumePath: Syscall: " + shadowkit::SyscallError(5).Text().substr(9),
                         "Failed to perform VSS snapshot on volume [" + Volume() + "]",
                         "Cannot take VSS snapshot of '" + *fsname + "' filesystem (expected NTFS)",
                     }));
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);
}

TEST_F(VssSteps, MessagesThatMakeAFailurePermanent) {
  struct Case {
    std::string message;
    bool permanent, unsupported;
  };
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
  for (const auto& c : cases) {
    Scenario("message new * " + c.message + "\n");
    auto ss = shadowkit::Handle().NewSnapshot();
    ASSERT_TRUE(ss);
    vssSnapshotAttempt a;
    a.ss = std::move(*ss);
    EXPECT_FALSE(a.PumpVSSMessagesToJob(Log()));
    EXPECT_EQ(a.failureIsPermanent, c.permanent) << c.message;
    EXPECT_EQ(a.unsupportedVolumeType, c.unsupported) << c.message;
    a.ss->Free(0).Ignore();
  }
  vssSnapshotAttempt none;
  lines_.clear();
  EXPECT_EQ(none.PumpVSSMessagesToJob(Log()).Text(), "VSS snapshot not present");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"VSS snapshot not present"}));
}

TEST_F(VssSteps, PermanentEndsWithoutLibraryCallsOrVolumes) {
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
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 0u);

  lines_.clear();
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
  EXPECT_EQ(Texts().back(), "Failed to perform VSS snapshot, retrying soon [5 / 5]...");
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 6u);  // the no-volumes attempt and five more
}

TEST_F(VssSteps, FewerMountPathsThanVolumesFailsTheAttempt) {
  Scenario("mountlimit 1 0\n");
  vssSnapshotTarget t;
  t.Volumes = {Volume()};
  auto got = WithRetry(t);
  ASSERT_TRUE(got);  // the second attempt reports its mount path
  EXPECT_EQ(got->vssSnapshotMountPaths, std::vector<std::string>{Volume()});
  std::vector<std::string> texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "VSS::GetMountPath: the library reported 0 mount paths for 1 volumes"),
            texts.end());
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u);
  got->ss->Free(1).Ignore();
}

TEST_F(VssSteps, RunWithVSSRewritesPathsIntoTheCopiesAndFreesAfterTheCallback) {
  std::string copy = tmp_ / "copy";
  Scenario("mount " + Volume() + " " + copy + "\n");
  std::string a = tmp_ / "Data/a", b = tmp_ / "Data/b";
  std::vector<std::string> seenVolumes, seenPaths;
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
  EXPECT_EQ(Count("shadowkit_snapshot_new"), 1u);
}

TEST(VssTexts, BackupTypesComponentTypesAndDescriptions) {
  const std::pair<const char*, int64_t> modes[] = {{"FULL", 1}, {"INCREMENTAL", 2}, {"DIFFERENTIAL", 3},
                                                   {"LOG", 4},  {"COPY", 5},        {"OTHER", 6}};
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
