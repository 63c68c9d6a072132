// The job handle, the job lifecycle and the child runners against the in-process test
// backup server, every wait on a fake clock.
#include "quarnc/job/jobinprogress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "lib/clock/clock.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"
#include "tests/support/backup_server.h"
#include "tests/support/eventually.h"
#include "tests/support/server_job.h"

namespace quarnc::job {
namespace {

using libquarn::Severity;
using tests::support::BackupServer;
using tests::support::Fault;

// Gives each test a server with one started job and a context on a fake clock. The 30-second
// sampling, the 15-second notice and the pauses between retries pass only when a test moves that
// clock, so a call that waits on it must run through Drive or have the clock advanced by hand.
class JobHandle : public testing::Test {
 protected:
  void SetUp() override {
    id_ = tests::support::StartWithBackupJob(srv_, args_, "alice1", "secret", "src", "dst");
    // An empty ID means that the job could not be set up, and nothing after this would have a
    // meaning.
    ASSERT_FALSE(id_.empty());
    ctx_ = lib::context::WithClock(lib::context::Context::Background(), clock_);
  }
  // Runs fn on a task of its own, moving the fake clock on until it returns.
  template <typename F>
  auto Drive(F fn) {
    // fn blocks on the fake clock, so it needs a thread of its own. This thread polls it every 2
    // real milliseconds and, while it is not done, jumps to the next timer.
    auto fut = std::async(std::launch::async, fn);
    while (fut.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) clock_->AdvanceToNext();
    return fut.get();
  }
  std::vector<std::string> Uploaded() { return tests::support::UploadedMessages(srv_, id_); }

  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::context::Context ctx_;
  BackupServer srv_;
  config::CommandLineArguments args_;
  std::string id_;
};

TEST_F(JobHandle, NothingLoggedUploadsNothing) {
  JobInProgress jip(ctx_, args_, id_);
  EXPECT_TRUE(jip.WaitClose().empty());
  // Closing with an empty queue makes the sender leave without a call, so no empty batch reaches
  // the server.
  EXPECT_TRUE(srv_.Calls("api/v1/job/update-batch").empty());
}

TEST_F(JobHandle, LinesArePrintedAndUploadedInOrderInfoLinesOnlyPrinted) {
  testing::internal::CaptureStdout();
  JobInProgress jip(ctx_, args_, id_);
  jip.LogInfo("first");
  jip.Log("CONTROL INFO shown only", Severity::Info);
  // An INFO line with a progress line inside: the outer prefix is removed, the inner line is
  // printed and its text is kept for the sampler, but nothing is uploaded.
  jip.Log("CONTROL INFO CONTROL PROGRESS 1.00||-|5|10|2|4|0|7|8|", Severity::Info);
  // A control line of the job's own, or of the dispatcher's, is never handed on.
  jip.Log("CONTROL INFO CONTROL JOBREF 11111111-1111-1111-1111-111111111111", Severity::Info);
  jip.Log("CONTROL INFO CONTROL SNAPSHOTID FORGED", Severity::Info);
  jip.Log("CONTROL INFO DCONTROL LOGOUT", Severity::Info);
  jip.Log("CONTROL TOTALFILES 4", Severity::Info);
  jip.Log("second", Severity::Warning);
  EXPECT_TRUE(jip.WaitClose().empty());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "first\nshown only\nCONTROL PROGRESS 1.00||-|5|10|2|4|0|7|8|\nCONTROL TOTALFILES 4\nsecond\n");
  // Of the eight lines logged, three reach the server. The warning "second" is therefore the entry
  // at index 2, which the next check reads.
  EXPECT_EQ(Uploaded(), (std::vector<std::string>{"first", "CONTROL TOTALFILES 4", "second"}));
  EXPECT_EQ(srv_.FindJob(id_)->Entries.at(2).Severity, Severity::Warning);
  EXPECT_EQ(jip.Progress().totalFiles, "4");
  EXPECT_EQ(jip.Progress().progressLine, "1.00||-|5|10|2|4|0|7|8|");
}

TEST_F(JobHandle, ProgressIsReportedEveryThirtySecondsWhenItChanged) {
  JobInProgress jip(ctx_, args_, id_);
  jip.Log("CONTROL INFO CONTROL PROGRESS 1.00||-|5|10|2|4|0|7|8|", Severity::Info);
  jip.Log("CONTROL TOTALDIRS 3", Severity::Info);
  // Waits until the sampler is asleep on its timer. If the clock moved earlier, the sampler would
  // start its 30 seconds after the jump and no report would come.
  clock_->WaitForTimers(1);
  clock_->Advance(std::chrono::seconds(30));
  // The post is made on the sampler's thread in real time, so the test has to poll for it after
  // the clock has moved.
  tests::support::Eventually([&] { return !srv_.Calls("api/v1/job/partial-progress").empty(); });
  auto calls = srv_.Calls("api/v1/job/partial-progress");
  ASSERT_EQ(calls.size(), 1u);
  // The directory total comes from its own CONTROL line, the other figures from the fields of the
  // progress line: 5 bytes done, 2 items done, 7 uploaded.
  EXPECT_EQ(calls[0].Field("SetTotalDirs"), "3");
  EXPECT_EQ(calls[0].Field("BytesDone"), "5");
  EXPECT_EQ(calls[0].Field("ItemsDone"), "2");
  EXPECT_EQ(calls[0].Field("SetUploadSize"), "7");
  // The stamp is the time of the report, after the 30-second advance, not the time at which the
  // line was logged.
  EXPECT_EQ(calls[0].Field("DataTimestamp"), "1700000030");
  // Unchanged: nothing in the next cycle; a late change is not reported at the end.
  clock_->WaitForTimers(1);
  clock_->Advance(std::chrono::seconds(30));
  clock_->WaitForTimers(1);  // the sampler has looked and waits again
  jip.Log("CONTROL INFO CONTROL PROGRESS 2.00||-|6|10|2|4|0|7|8|", Severity::Info);
  // The progress now differs from the last report, but closing cancels the sampler in its sleep,
  // so the count of calls below stays at 1.
  EXPECT_TRUE(jip.WaitClose().empty());
  EXPECT_EQ(srv_.Calls("api/v1/job/partial-progress").size(), 1u);
}

TEST_F(JobHandle, FailingServerTriesEachBatchTenTimesAndReportsEachTextOnce) {
  Fault f = Fault::WithStatus(500, "down");
  // Far more failures than the retries can use up, so no batch gets through.
  f.Times = 1000;
  srv_.Script("api/v1/job/update-batch", f);
  testing::internal::CaptureStdout();
  JobInProgress jip(ctx_, args_, id_);
  jip.LogInfo("same");
  jip.LogInfo("same");
  jip.LogInfo("other");
  // The pauses between the attempts wait on the fake clock, so a direct call would hang. Moving
  // the clock also fires the notice that the output is checked for.
  std::vector<lib::Error> errs = Drive([&] { return jip.WaitClose(); });
  std::string out = testing::internal::GetCapturedStdout();
  size_t n = srv_.Calls("api/v1/job/update-batch").size();
  // How the three lines fall into batches depends on thread timing: one, two or three batches make
  // 10, 20 or 30 calls. The test can rely only on a multiple of ten.
  EXPECT_EQ(n % 10, 0u);
  EXPECT_GE(n, 10u);
  size_t first = out.find("Waiting to finish logging messages...\n");
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("Waiting to finish", first + 1), std::string::npos) << out;
  // Three lines failed, but both "same" lines give an equal text and count once.
  ASSERT_EQ(errs.size(), 2u);
  std::set<std::string> texts;
  for (const auto& e : errs) texts.insert(e.Text());
  for (const auto& t : texts) EXPECT_TRUE(t.starts_with("Couldn't submit log to server (Retried 10 times")) << t;
  // The set is sorted and the texts differ at the quoted message, so "other" comes first and
  // "same" last.
  EXPECT_TRUE(texts.begin()->ends_with(" while logging message \"other\"")) << *texts.begin();
  EXPECT_TRUE(texts.rbegin()->ends_with(" while logging message \"same\"")) << *texts.rbegin();
}

CommandCompletion Result(Severity s, bool cancelled = false, bool skipped = false) {
  CommandCompletion cc;
  cc.Sev = s;
  cc.WasCancelled = cancelled;
  cc.WasSkipped = skipped;
  return cc;
}

TEST_F(JobHandle, RunTaskFuncCompletesWithTheResultsStatus) {
  struct Case {
    CommandCompletion cc;
    std::string status, closing;
  };
  // The status and the closing line are decided separately: a skipped job with a warning is
  // recorded as 7006 while its line says Warning. An unset severity is completed as 7002 and named
  // with question marks, escaped because two of them before a parenthesis form a trigraph in older
  // C++ standards.
  const Case cases[] = {
      {Result(Severity::Info), "5000", "Operation completed successfully."},
      {Result(Severity::Warning, false, true), "7006", "Operation completed (Warning)."},
      {Result(Severity{}), "7002", "Operation completed (?\?\?)."},
  };
  for (const auto& c : cases) {
    std::string seen;
    testing::internal::CaptureStdout();
    RunTaskFunc(ctx_, args_, "item", "vault", libquarn::JobClassification::Verify,
                [&](const lib::context::Context&, const config::CommandLineArguments&, JobInProgress& jip) {
                  // RunTaskFunc creates a job of its own, different from the fixture's, so its ID
                  // has to be picked up inside the body.
                  seen = jip.JobID();
                  CommandCompletion r = c.cc;
                  r.Stats.Files = 3;
                  r.SnapshotID = "snap";
                  return r;
                });
    std::string out = testing::internal::GetCapturedStdout();
    auto job = srv_.FindJob(seen);
    ASSERT_TRUE(job);
    EXPECT_EQ(out, "CONTROL JOBREF " + seen + "\n" + c.closing + "\n");
    auto field = [&](const char* name) {
      for (const auto& [k, v] : job->Completion)
        if (k == name) return v;
      return std::string("<none>");
    };
    EXPECT_EQ(field("SetStatus"), c.status);
    EXPECT_EQ(field("SetTotalFiles"), "3");
    EXPECT_EQ(field("SnapshotID"), "snap");
    EXPECT_EQ(field("ExclusiveLock"), "<none>");
    EXPECT_EQ(job->Entries.back().Message, c.closing);
  }
}

// The closing line is read in the job's language as a whole: the severity it names is
// a word of that language too, not the English one inside a translated sentence.
TEST_F(JobHandle, TheClosingLineNamesTheSeverityInTheJobsLanguage) {
  struct Case {
    const char* language;
    Severity sev;
    std::string closing;
  };
  // An unset severity has no word to translate, so the question marks stay the same inside the
  // Russian sentence.
  const Case cases[] = {
      {"de_DE", Severity::Warning, "Vorgang abgeschlossen (Warnung)."},
      {"de_DE", Severity::Error, "Vorgang abgeschlossen (Fehler)."},
      {"he_IL", Severity::Error, "\u05d4\u05e4\u05e2\u05d5\u05dc\u05d4 \u05d4\u05d5\u05e9\u05dc\u05de\u05d4 (\u05e9\u05d2\u05d9\u05d0\u05d4)."},
      {"ru_RU", Severity::Warning, "\u041e\u043f\u0435\u0440\u0430\u0446\u0438\u044f \u0437\u0430\u0432\u0435\u0440\u0448\u0435\u043d\u0430 (\u041f\u0440\u0435\u0434\u0443\u043f\u0440\u0435\u0436\u0434\u0435\u043d\u0438\u0435)."},
      {"ru_RU", Severity{}, "\u041e\u043f\u0435\u0440\u0430\u0446\u0438\u044f \u0437\u0430\u0432\u0435\u0440\u0448\u0435\u043d\u0430 (?\?\?)."},
  };
  for (const auto& c : cases) {
    quarnc::sz::GettextSetLanguage(c.language);
    std::string seen;
    testing::internal::CaptureStdout();
    RunTaskFunc(ctx_, args_, "item", "vault", libquarn::JobClassification::Verify,
                [&](const lib::context::Context&, const config::CommandLineArguments&, JobInProgress& jip) {
                  seen = jip.JobID();
                  return Result(c.sev);
                });
    const std::string out = testing::internal::GetCapturedStdout();
    // The language applies beyond this call, so it is set back before the assertions; a failed one
    // would otherwise leave the tests that follow in the wrong language.
    quarnc::sz::GettextSetLanguage("en_US");
    auto job = srv_.FindJob(seen);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Entries.back().Message, c.closing) << c.language;
    EXPECT_NE(out.find(c.closing), std::string::npos) << out;
  }
}

TEST_F(JobHandle, CancelledJobIsStillCompletedThroughFailures) {
  Fault f = Fault::WithStatus(500, "busy");
  // Two refusals and then a success explain the three calls expected below.
  f.Times = 2;
  srv_.Script("api/v1/job/complete", f);
  auto [ctx, cancel] = lib::context::WithCancel(ctx_);
  std::string seen;
  testing::internal::CaptureStdout();
  Drive([&] {
    RunTaskFunc(ctx, args_, "item", "vault", libquarn::JobClassification::Backup,
                [&](const lib::context::Context&, const config::CommandLineArguments&, JobInProgress& jip) {
                  seen = jip.JobID();
                  // Cancels the job's own context from inside its body, so the completion call and
                  // its retries have to work although that context has ended.
                  cancel();
                  return Result(Severity::Warning, true);
                });
  });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(srv_.Calls("api/v1/job/complete").size(), 3u);
  auto job = srv_.FindJob(seen);
  ASSERT_TRUE(job);
  ASSERT_FALSE(job->Completion.empty());
  // Read by position, so this depends on the status being the second field sent. The cancel gives
  // 7005 even though the severity is Warning.
  EXPECT_EQ(job->Completion[1].second, "7005");
}

TEST_F(JobHandle, RefusedCreationRunsNothing) {
  srv_.Script("api/v1/job/create", BackupServer::Envelope(403, "No"));
  int code = -1;
  // Replaces the process exit with a recorder, so the test survives the refusal. RunTaskFunc then
  // returns normally, and the real exit is put back afterwards.
  SetExitForTest([&](int c) { code = c; });
  bool ran = false;
  testing::internal::CaptureStderr();
  RunTaskFunc(ctx_, args_, "", "vault", libquarn::JobClassification::Unlock,
              [&](const lib::context::Context&, const config::CommandLineArguments&, JobInProgress&) {
                ran = true;
                return Result(Severity::Info);
              });
  std::string err = testing::internal::GetCapturedStderr();
  SetExitForTest([](int c) { std::exit(c); });
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(err.starts_with("ERROR: Couldn't get job token from backup server (")) << err;
}

TEST(LastJobFor, LatestOfThePairLaterEntryWinsTies) {
  auto job = [](std::string id, std::string src, std::string dst, int64_t start) {
    libquarn::BackupJobDetail d;
    d.GUID = std::move(id);
    d.SourceGUID = std::move(src);
    d.DestinationGUID = std::move(dst);
    d.StartTime = start;
    return d;
  };
  // "b" and "e" tie at 9 and the later entry wins. "c" starts later still, at 20, but has another
  // destination and must not be chosen.
  std::vector<libquarn::BackupJobDetail> jobs = {job("a", "s", "d", 5), job("b", "s", "d", 9), job("c", "s", "x", 20),
                                                 job("e", "s", "d", 9), job("f", "s", "d", -1)};
  EXPECT_EQ(LastJobIn(jobs, "s", "d")->GUID, "e");
  EXPECT_FALSE(LastJobIn(jobs, "s", "none"));
  // A negative start time does not qualify, even when that job is the only one of the pair.
  EXPECT_FALSE(LastJobIn({job("g", "s", "d", -5)}, "s", "d"));
}

// Runners.

TEST_F(JobHandle, CustomCommandFailureIsAnErrorLineAndRepeatsAreKept) {
  JobInProgress jip(ctx_, args_, id_);
  // The four lines expected on the server are both "a" lines, the CONTROL line as plain text, and
  // the failure line caused by exit code 1.
  CommandCompletion cc = RunStreamCustomCommand(ctx_, jip, "echo a; echo a; echo 'CONTROL TOTALFILES 3'; exit 1");
  // Closing first makes sure that the lines have been uploaded before the server is asked for
  // them.
  jip.WaitClose();
  EXPECT_EQ(cc.Sev, Severity::Error);
  EXPECT_EQ(cc.Stats.Files, 0);  // no CONTROL parsing for a user's command
  auto up = Uploaded();
  ASSERT_EQ(up.size(), 4u);
  EXPECT_EQ(up[0], "a");
  EXPECT_EQ(up[1], "a");
  EXPECT_TRUE(up[3].starts_with("The custom command encountered a problem (")) << up[3];
}

TEST_F(JobHandle, RepeatedStderrLinesGiveOneWarning) {
  JobInProgress jip(ctx_, args_, id_);
  // The child writes 100 equal lines to standard error and two to standard output. Each distinct
  // text is logged once, and the error output raises the result to Warning although the child ends
  // with code 0.
  CommandCompletion cc = Message2_command_into_noControl_dedup(
      ctx_, jip, "tool", std::nullopt, {}, "/bin/sh",
      {"-c", "i=0; while [ $i -lt 100 ]; do echo same >&2; i=$((i+1)); done; echo out; echo out"});
  jip.WaitClose();
  EXPECT_EQ(cc.Sev, Severity::Warning);
  auto entries = srv_.FindJob(id_)->Entries;
  ASSERT_EQ(entries.size(), 2u);
  // The two streams are separate, so the order of their lines is not fixed and a set is compared.
  std::set<std::string> got = {entries[0].Message, entries[1].Message};
  EXPECT_EQ(got, (std::set<std::string>{"same", "out"}));
}

TEST_F(JobHandle, CaughtChildPrintsItsOutputAndMergesItsResult) {
  JobInProgress jip(ctx_, args_, id_);
  auto p = process::NewLaunchableProcess(
      "/bin/sh", std::nullopt,
      {"-c", R"(echo 'CONTROL CC {"Sev":73,"Stats":{"Files":10},"SnapshotID":"s9"}'; echo shown; echo oops >&2)"});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  CommandCompletion cc = RunNoStreamButCatch(ctx_, p, jip, "elevated step");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  jip.WaitClose();
  // The CC line is consumed for the result and not printed, so only the ordinary line shows.
  EXPECT_EQ(out, "shown\n");
  EXPECT_EQ(err, "oops\n");
  // 73 is the code of Info. The line on standard error does not raise it here, unlike in the
  // deduplicating runner above.
  EXPECT_EQ(cc.Sev, Severity::Info);
  EXPECT_EQ(cc.Stats.Files, 10);
  EXPECT_EQ(cc.SnapshotID, "s9");
  // Output caught this way is passed through to the process's own streams and never enters the
  // job's log.
  EXPECT_TRUE(srv_.FindJob(id_)->Entries.empty());
}

TEST_F(JobHandle, MissingProgramIsCouldntLaunch) {
  JobInProgress jip(ctx_, args_, id_);
  // The first name is the label used in the message; the path that cannot be started does not
  // appear in the uploaded line.
  CommandCompletion cc = Message2_command_into_noControl_dedup(ctx_, jip, "wbadmin", std::nullopt, {},
                                                               "/nonexistent/wbadmin", {});
  jip.WaitClose();
  EXPECT_EQ(cc.Sev, Severity::Error);
  EXPECT_EQ(Uploaded(), (std::vector<std::string>{"Couldn't launch wbadmin"}));
}

TEST(StreamMode, InputIsTheBase64OfTheListAlone) {
  EXPECT_EQ(StreamModeInput({"engine", "snapshots"}, std::nullopt), "WyJlbmdpbmUiLCJzbmFwc2hvdHMiXQ==");
  // Extra input follows the encoded list after a newline and is not encoded itself.
  EXPECT_EQ(StreamModeInput({"engine", "snapshots"}, std::string("more")), "WyJlbmdpbmUiLCJzbmFwc2hvdHMiXQ==\nmore");
  process::Environment env = {{"QUARN_TERMINATE", "kept-key"}};
  LaunchableProcess p = StreamModeProcess(env, {"engine", "snapshots"}, std::nullopt);
  // The command line holds only the mode word; the real arguments travel through the input
  // instead.
  EXPECT_EQ(p.Args, (std::vector<std::string>{"stream"}));
  // The environment is changed in place: a termination key already present is kept, while the
  // subprocess mark is added.
  EXPECT_EQ(env.at("QUARN_TERMINATE"), "kept-key");
  EXPECT_EQ(env.at("QUARN_SUBPROCESS"), "1");
  process::Environment fresh;
  process::quarnprocess::New(&fresh, {});
  // Without an earlier key, one of 36 characters is put in.
  EXPECT_EQ(fresh.at("QUARN_TERMINATE").size(), 36u);
}

}  // namespace
}  // namespace quarnc::job
