/*
 * Covers the result object's four ways in and out: single lines from a child, the merge with
 * another result, the mapping to a job status and the JSON form. The line table starts each case
 * from a result filled with non-default values, so a field that was left alone can be told from
 * one that was reset to zero. The merge tests then build pairs by hand, and one of them joins the
 * paths by sending a serialized result back in as a line.
 */
#include "quarnc/job/completion.h"

#include <gtest/gtest.h>

#include "lib/encoding/base64/base64.h"

namespace quarnc::job {
namespace {

using libquarn::JobStatus;
using libquarn::Severity;

TEST(CommandCompletion, ControlLineTable) {
  struct Case {
    std::string line;
    // The return value expected for the line. A consumed line may still change nothing, as a
    // VAULTSTATS line without a usable payload shows.
    bool consumed;
    // Null for the refused lines, which are compared as a whole with the state before the call.
    std::function<void(const CommandCompletion&)> check;
  };
  // Vault figures travel as base64 of their JSON form, so the expected line has to be built at run
  // time.
  const std::string vs = lib::encoding::base64::EncodeToString(
      R"({"MeasureStarted":10,"MeasureCompleted":20,"Components":[{"Bytes":5,"UsedBy":["CURRENT/a"]}]})");
  // A consumed number is stored even when its text is poor: "many" turns the preset 5 into 0, and
  // a figure beyond the range stops at INT64_MAX. REPOUSAGE needs three figures; with two, the
  // preset 100 stays although the line counts as consumed.
  std::vector<Case> cases = {
      {"CONTROL TOTALDIRS 7", true, [](auto& c) { EXPECT_EQ(c.Stats.Dirs, 7); }},
      {"CONTROL TOTALFILES 12", true, [](auto& c) { EXPECT_EQ(c.Stats.Files, 12); }},
      {"CONTROL TOTALFILES many", true, [](auto& c) { EXPECT_EQ(c.Stats.Files, 0); }},
      {"CONTROL TOTALSIZE 99999999999999999999999", true,
       [](auto& c) { EXPECT_EQ(c.Stats.Size, INT64_MAX); }},
      {"CONTROL TOTALCHUNKS -3", true, [](auto& c) { EXPECT_EQ(c.Stats.Chunks, -3); }},
      {"CONTROL UPLOADSIZE 4", true, [](auto& c) { EXPECT_EQ(c.Stats.UploadSize, 4); }},
      {"CONTROL DOWNLOADSIZE 5", true, [](auto& c) { EXPECT_EQ(c.Stats.DownloadSize, 5); }},
      {"CONTROL REPOUSAGE 1,2,3", true,
       [](auto& c) {
         EXPECT_EQ(c.Stats.RepoSizeMeasureStart, 1);
         EXPECT_EQ(c.Stats.RepoSizeMeasureEnd, 2);
         EXPECT_EQ(c.Stats.RepoSize, 3);
       }},
      {"CONTROL REPOUSAGE 1,2", true, [](auto& c) { EXPECT_EQ(c.Stats.RepoSizeMeasureStart, 100); }},
      {"CONTROL REPOUSAGE 1,2,3,4", true,
       [](auto& c) {
         EXPECT_EQ(c.Stats.RepoSizeMeasureStart, 1);
         EXPECT_EQ(c.Stats.RepoSizeMeasureEnd, 2);
         EXPECT_EQ(c.Stats.RepoSize, 3);  // "3,4" reads as far as it is a number
       }},
      {"CONTROL QUOTAFAIL", true,
       [](auto& c) {
         // One line sets both the flag and the severity, which was Info before. The flag decides
         // the status: QuotaExceeded, not plain Error.
         EXPECT_TRUE(c.QuotaFailure);
         EXPECT_EQ(c.Sev, Severity::Error);
         EXPECT_EQ(c.GetJobStatus(), JobStatus::QuotaExceeded);
       }},
      {"CONTROL EXCLUSIVE_LOCK and more", true, [](auto& c) { EXPECT_TRUE(c.ExclusiveLock); }},
      {"CONTROL INIT_PERFORMED_ALREADY", true, [](auto& c) { EXPECT_TRUE(c.InitPerformedAlready); }},
      {"CONTROL VAULT_SILENT", true, [](auto& c) { EXPECT_TRUE(c.VaultSilent); }},
      {"CONTROL OPERATION_CANCELLED", true,
       [](auto& c) {
         EXPECT_TRUE(c.WasCancelled);
         EXPECT_EQ(c.GetJobStatus(), JobStatus::Cancelled);
       }},
      {"CONTROL VAULTSTATS " + vs, true,
       [](auto& c) {
         EXPECT_EQ(c.Stats.VaultStats.MeasureStarted, 10);
         // Components can be null, so the test must stop here before it reads the first element.
         ASSERT_TRUE(c.Stats.VaultStats.Components);
         EXPECT_EQ(c.Stats.VaultStats.Components->at(0).Bytes, 5);
       }},
      {"CONTROL VAULTSTATS !!notbase64", true, [](auto& c) { EXPECT_EQ(c.Stats.VaultStats.MeasureStarted, 1); }},
      {"CONTROL VAULTSTATS", true, [](auto& c) { EXPECT_EQ(c.Stats.VaultStats.MeasureStarted, 1); }},
      {"CONTROL SNAPSHOTID abc", true, [](auto& c) { EXPECT_EQ(c.SnapshotID, "abc"); }},
      {R"(CONTROL CC {"Sev":87,"Stats":{"Files":10},"SnapshotID":"new"})", true,
       [](auto& c) {
         // A CC line is merged, not assigned: the preset 5 files plus the child's 10 give 15, and
         // 87, the code of Warning, outranks the preset Info.
         EXPECT_EQ(c.Stats.Files, 15);
         EXPECT_EQ(c.SnapshotID, "new");
         EXPECT_EQ(c.Sev, Severity::Warning);
       }},
      {R"(CONTROL CC {"Stats":{"Files":10},"SnapshotID":""})", true,
       [](auto& c) {
         // An empty snapshot ID in the child's result does not erase the one already held, while
         // the counters still add up.
         EXPECT_EQ(c.Stats.Files, 15);
         EXPECT_EQ(c.SnapshotID, "old");
       }},
      {"CONTROL CC {broken", true, [](auto& c) { EXPECT_EQ(c.Stats.Files, 5); }},
      {"CONTROL PROGRESS 0.00||-|1|0|0|0|0|0|0|", false, nullptr},
      {"CONTROL SET 5", false, nullptr},
      {"CONTROL INFO hello", false, nullptr},
      {"CONTROLLER TOTALFILES 3", false, nullptr},
      {"CONTROL TOTALFILES", false, nullptr},  // the form needs its blank
      {"Snapshot saved", false, nullptr},
  };
  for (const auto& c : cases) {
    CommandCompletion cc;
    cc.Sev = Severity::Info;
    cc.Stats.Files = 5;
    cc.SnapshotID = "old";
    cc.Stats.RepoSizeMeasureStart = 100;
    cc.Stats.VaultStats.MeasureStarted = 1;
    // Taken after the presets, so that it is the exact state a refused line has to leave behind.
    CommandCompletion before = cc;
    EXPECT_EQ(cc.tryParseControlLine(c.line), c.consumed) << c.line;
    if (c.check) c.check(cc);
    if (!c.consumed) {
      // Compares every member at once, so a refused line that touched an unrelated field fails
      // too.
      EXPECT_EQ(cc, before) << c.line;
    }
  }
}

// Single counter lines carry running totals and overwrite: 3 then 4 leaves 4, not 7. Adding up is
// left to merges.
TEST(CommandCompletion, LaterLinesReplaceEarlierValues) {
  CommandCompletion cc;
  EXPECT_TRUE(cc.tryParseControlLine("CONTROL TOTALFILES 3"));
  EXPECT_TRUE(cc.tryParseControlLine("CONTROL TOTALFILES 4"));
  EXPECT_EQ(cc.Stats.Files, 4);
}

TEST(CommandCompletion, UpdateTable) {
  auto sev = [](Severity a, Severity b) {
    CommandCompletion x, y;
    x.Sev = a;
    y.Sev = b;
    x.Update(y);
    return x.Sev;
  };
  // Two unset severities merge to Info. That matters for the status, because an unset severity by
  // itself maps to Error.
  EXPECT_EQ(sev(Severity{}, Severity{}), Severity::Info);
  EXPECT_EQ(sev(Severity::Info, Severity::Warning), Severity::Warning);
  EXPECT_EQ(sev(Severity::Error, Severity::Warning), Severity::Error);
  EXPECT_EQ(sev(Severity::Warning, Severity{}), Severity::Warning);

  CommandCompletion a, b;
  // Filled by position, so the order of the fields in reportedStats matters here: the seventh and
  // eighth values are the start and end of the size measurement. Its age is judged by their sum,
  // 100 + 50 = 150.
  a.Stats = {1, 2, 3, 4, 5, 6, 100, 50, 7, {}};
  a.Stats.VaultStats.MeasureStarted = 100;
  a.Stats.VaultStats.MeasureCompleted = 50;
  b.Stats = {10, 20, 30, 40, 50, 60, 40, 60, 8, {}};  // start+end 100: older than 150
  b.Stats.VaultStats.MeasureStarted = 50;
  b.Stats.VaultStats.MeasureCompleted = 50;
  b.WasSkipped = true;
  a.Update(b);
  // Counters add up: 1 + 10 directories here and 6 + 60 downloaded bytes below.
  EXPECT_EQ(a.Stats.Dirs, 11);
  EXPECT_EQ(a.Stats.DownloadSize, 66);
  // The sum 150 beats the other side's 40 + 60 = 100, so the start and the size both stay with
  // this side.
  EXPECT_EQ(a.Stats.RepoSizeMeasureStart, 100);
  EXPECT_EQ(a.Stats.RepoSize, 7);
  // The vault content is compared separately by its own times: 100 + 50 = 150 against 50 + 50 =
  // 100.
  EXPECT_EQ(a.Stats.VaultStats.MeasureStarted, 100);
  EXPECT_TRUE(a.WasSkipped);

  // Equal sums take the merged-in figures.
  CommandCompletion c;
  // 75 + 75 equals the 150 held in a, and the vault content's 150 + 0 does so as well, which makes
  // both comparisons ties.
  c.Stats.RepoSizeMeasureStart = 75;
  c.Stats.RepoSizeMeasureEnd = 75;
  c.Stats.RepoSize = 9;
  c.Stats.VaultStats.MeasureStarted = 150;
  a.Update(c);
  EXPECT_EQ(a.Stats.RepoSizeMeasureStart, 75);
  EXPECT_EQ(a.Stats.RepoSize, 9);
  EXPECT_EQ(a.Stats.VaultStats.MeasureStarted, 150);
  // The zero shows that the measurement is replaced as a unit; a mix of fields would have kept 50.
  EXPECT_EQ(a.Stats.VaultStats.MeasureCompleted, 0);

  // A child's figures that would add up past the range stay at its end, and the
  // measurement times compare without wrapping.
  CommandCompletion big, one;
  big.Stats.Dirs = INT64_MAX;
  // Adding -2 to INT64_MIN + 1 would fall one below the range, so the sum has to stop at
  // INT64_MIN.
  big.Stats.Size = INT64_MIN + 1;
  // A plain 64-bit sum of INT64_MAX and 1 would overflow; wrapped to a negative value, it would
  // lose to the other side's 10 + 0.
  big.Stats.RepoSizeMeasureStart = INT64_MAX;
  big.Stats.RepoSizeMeasureEnd = 1;
  big.Stats.RepoSize = 5;
  one.Stats.Dirs = 1;
  one.Stats.Size = -2;
  one.Stats.RepoSizeMeasureStart = 10;
  one.Stats.RepoSize = 6;
  big.Update(one);
  EXPECT_EQ(big.Stats.Dirs, INT64_MAX);
  EXPECT_EQ(big.Stats.Size, INT64_MIN);
  EXPECT_EQ(big.Stats.RepoSize, 5);  // the later measurement stays
}

// A job's result is merged from its steps: what one step said of the whole job (it was
// cancelled, ran into its quota, found the job running already, ...) stays said whatever
// a later step reports, so that a cancelled job is recorded as cancelled even when a
// later step (its clean-up, or the last line of its child) ended without a word of it.
TEST(CommandCompletion, AFlagOfEitherSideOutlivesTheMerge) {
  using Flag = bool CommandCompletion::*;
  // Member pointers let one loop cover the flags. A flag added to CommandCompletion is tested here
  // only once it is listed.
  const std::pair<const char*, Flag> flags[] = {
      {"InitPerformedAlready", &CommandCompletion::InitPerformedAlready},
      {"QuotaFailure", &CommandCompletion::QuotaFailure},
      {"WasCancelled", &CommandCompletion::WasCancelled},
      {"WasSkipped", &CommandCompletion::WasSkipped},
      {"ExclusiveLock", &CommandCompletion::ExclusiveLock},
      {"VaultSilent", &CommandCompletion::VaultSilent},
  };
  for (const auto& [name, flag] : flags) {
    for (bool earlier : {false, true}) {
      for (bool later : {false, true}) {
        CommandCompletion job, step;
        job.*flag = earlier;
        step.*flag = later;
        job.Update(step);
        EXPECT_EQ(job.*flag, earlier || later) << name << " " << earlier << " then " << later;
      }
    }
  }

  // The cancelled job through its lines: the cancel, then a step's clean result.
  CommandCompletion job;
  ASSERT_TRUE(job.tryParseControlLine("CONTROL OPERATION_CANCELLED"));
  CommandCompletion clean;
  clean.Sev = Severity::Info;
  // The serialized result spells out "WasCancelled":false, so a merge that assigned flags would
  // clear the cancel, and Info would then read as Success.
  ASSERT_TRUE(job.tryParseControlLine("CONTROL CC " + clean.ToJSON()));
  EXPECT_EQ(job.GetJobStatus(), JobStatus::Cancelled);
}

TEST(CommandCompletion, GetJobStatusTable) {
  struct Case {
    Severity sev;
    bool quota, cancelled, skipped;
    JobStatus want;
  };
  // The last rows give the precedence: quota before cancelled before skipped before severity. An
  // unset or unknown severity counts as Error.
  const Case cases[] = {
      {Severity::Info, false, false, false, JobStatus::Success},
      {Severity::Warning, false, false, false, JobStatus::Warning},
      {Severity::Error, false, false, false, JobStatus::Error},
      {Severity{}, false, false, false, JobStatus::Error},
      {static_cast<Severity>('X'), false, false, false, JobStatus::Error},
      {Severity::Warning, false, false, true, JobStatus::AlreadyRunning},
      {Severity::Info, false, true, true, JobStatus::Cancelled},
      {Severity::Info, true, true, true, JobStatus::QuotaExceeded},
  };
  for (const auto& c : cases) {
    CommandCompletion cc;
    cc.Sev = c.sev;
    cc.QuotaFailure = c.quota;
    cc.WasCancelled = c.cancelled;
    cc.WasSkipped = c.skipped;
    EXPECT_EQ(cc.GetJobStatus(), c.want) << static_cast<int>(c.sev);
  }
}

TEST(CommandCompletion, JSONFormHasEveryFieldInOrder) {
  CommandCompletion cc;
  cc.Sev = Severity::Warning;
  cc.Stats.Files = 3;
  cc.SnapshotID = "s1";
  // The exact text pins the key order. VaultSilent is false here and therefore has no key.
  EXPECT_EQ(cc.ToJSON(),
            R"({"Sev":87,"Stats":{"Dirs":0,"Files":3,"Size":0,"Chunks":0,"UploadSize":0,"DownloadSize":0,)"
            R"("RepoSizeMeasureStart":0,"RepoSizeMeasureEnd":0,"RepoSize":0,)"
            R"("VaultStats":{"MeasureStarted":0,"MeasureCompleted":0,"Components":null}},)"
            R"("InitPerformedAlready":false,"QuotaFailure":false,"WasCancelled":false,"WasSkipped":false,)"
            R"("ExclusiveLock":false,"SnapshotID":"s1"})");
  CommandCompletion back;
  // A non-zero start value, so that a parse that reset absent fields would show.
  back.Stats.Dirs = 9;
  ASSERT_FALSE(back.FromJSON(R"({"Sev":69})"));
  EXPECT_EQ(back.Sev, Severity::Error);
  EXPECT_EQ(back.Stats.Dirs, 9);  // absent keys keep their values
  CommandCompletion round;
  ASSERT_FALSE(round.FromJSON(cc.ToJSON()));
  EXPECT_EQ(round, cc);
  // A step that ended on a silent vault says so to the job that started it through
  // this form (the elevated step's result), and only then carries the key.
  cc.VaultSilent = true;
  // The closing brace in the searched text pins the extra key to the end of the object.
  EXPECT_NE(cc.ToJSON().find(R"("SnapshotID":"s1","VaultSilent":true})"), std::string::npos) << cc.ToJSON();
  CommandCompletion silent;
  ASSERT_FALSE(silent.FromJSON(cc.ToJSON()));
  EXPECT_TRUE(silent.VaultSilent);
}

}  // namespace
}  // namespace quarnc::job
