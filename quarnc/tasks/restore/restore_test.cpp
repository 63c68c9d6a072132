/*
 * Tests the restore job from its helpers up to the whole job body. Two tests call LatestSnapshotOf
 * and IsItemErrorCount directly; the others run runRestoreFrom in this process through the
 * RestoreBody fixture, which feeds the input through a descriptor, scripts the engine's output and
 * exit code, and then reads back the engine's argument lists and the lines the job uploaded. One
 * job on the test server serves all the runs of a test, so its lines and the engine's calls pile
 * up from case to case, and the tables either take a baseline first or compare the running total.
 */
#include "quarnc/tasks/restore/restore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "quarnc/job/profilecache.h"
#include "tests/support/fake_engine.h"
#include "tests/support/server_job.h"

namespace quarnc::tasks::restore {
namespace {

using job::CommandCompletion;
using libquarn::Severity;
using Args = std::vector<std::string>;

// Each triple is the snapshot's id, its item and its time. Entries are stored by id, so a repeated
// id within one list would overwrite the earlier triple.
libquarn::Engine1SnapshotList List(std::vector<std::tuple<std::string, std::string, std::string>> snaps) {
  libquarn::Engine1SnapshotList out;
  for (auto& [id, item, time] : snaps) {
    out[id].SourceRef = item;
    out[id].Time = time;
  }
  return out;
}

// The clock is fixed at 2026-06-10T12:00:00Z and the item is S1. Offsets count: 10:00+02:00 is
// 08:00Z, and 01:00+01:00 equals 00:00Z, a tie that the first entry wins because a later one
// replaces it only when strictly newer. A snapshot half an hour past the clock still qualifies,
// while one from 2028 is reported through ahead and skipped.
TEST(LatestSnapshotOf, ChoosesByTime) {
  struct Case {
    const char* name;
    libquarn::Engine1SnapshotList list;
    std::optional<std::string> want;
    std::vector<std::string> unreadable;
    // Cases that leave this out get an empty list, which still asserts that nothing was reported
    // as dated ahead.
    std::vector<std::string> ahead;
  } cases[] = {
      {"newest of the item, never another item's",
       List({{"a", "S1", "2024-01-01T00:00:00Z"}, {"b", "S1", "2024-03-01T10:00:00+02:00"},
             {"c", "S2", "2025-01-01T00:00:00Z"}}),
       "b",
       {}},
      {"fractions count", List({{"a", "S1", "2024-01-01T00:00:00.5Z"}, {"b", "S1", "2024-01-01T00:00:00.25Z"}}), "a", {}},
      {"exactly the epoch and before never qualify",
       List({{"a", "S1", "1970-01-01T00:00:00Z"}, {"b", "S1", "1969-12-31T23:59:59Z"}}),
       std::nullopt,
       {}},
      {"just after the epoch", List({{"a", "S1", "1970-01-01T00:00:00.000000001Z"}}), "a", {}},
      {"unparsable time skipped", List({{"a", "S1", "yesterday"}, {"b", "S1", "2020-05-05T05:05:05Z"}}), "b", {"a"}},
      {"equal times: the first stays",
       List({{"a", "S1", "2024-01-01T01:00:00+01:00"}, {"b", "S1", "2024-01-01T00:00:00Z"}}),
       "a",
       {}},
      {"no snapshot of the item", List({{"a", "S2", "2024-01-01T00:00:00Z"}}), std::nullopt, {}},
      {"dated past the clock: passed over",
       List({{"a", "S1", "2028-06-01T00:00:00Z"}, {"b", "S1", "9999-12-31T23:59:59Z"}, {"c", "S1", "2026-06-09T00:00:00Z"},
             {"d", "S1", "2026-06-01T00:00:00Z"}}),
       "c",
       {},
       {"a", "b"}},
      {"a little past the clock is no clock gone wrong",
       List({{"a", "S1", "2026-06-10T12:30:00Z"}, {"c", "S1", "2026-06-09T00:00:00Z"}}),
       "a",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> unreadable, ahead;
    EXPECT_EQ(LatestSnapshotOf(
                  c.list, "S1", 1781092800 /* 2026-06-10T12:00:00Z */,
                  [&](const std::string& id) { unreadable.push_back(id); },
                  [&](const std::string& id) { ahead.push_back(id); }),
              c.want);
    EXPECT_EQ(unreadable, c.unreadable);
    EXPECT_EQ(ahead, c.ahead);
  }
}

// A match needs the text before the number, at least one digit, then the text after it.
// "Encountered error(s)." fails for want of a digit, and "Encountered 3 warnings." fails on what
// follows the 3. The lines are in English, so the test relies on the process's language leaving
// the format untranslated.
TEST(IsItemErrorCount, MatchesTheEnginesCountLine) {
  EXPECT_TRUE(IsItemErrorCount("Encountered 3 error(s)."));
  EXPECT_TRUE(IsItemErrorCount("ERROR: Encountered 12 error(s)."));
  EXPECT_FALSE(IsItemErrorCount("Encountered error(s)."));
  EXPECT_FALSE(IsItemErrorCount("Encountered 3 warnings."));
  EXPECT_FALSE(IsItemErrorCount("No files were restored!"));
}

// SetVault spells this name out again inside its JSON, so the two must change together.
constexpr const char* kUser = "restorer1";
constexpr const char* kPassword = "pw-restore";

// The job body in this process against the test backup server, with a stand-in for its
// engine children.
class RestoreBody : public ::testing::Test {
 protected:
  // SelectedSnapshot is set, so by default a run skips the snapshot listing and the restore is the
  // one engine call. DestPath starts with a slash because a folder restore is refused without a
  // full path.
  void SetUp() override {
    job_ = tests::support::StartWithBackupJob(srv_, args_, kUser, kPassword, "S1", "V1");
    SetVault(R"("EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":"vault key")");
    args_.SelectedSource = "S1";
    args_.SelectedDestination = "V1";
    args_.SelectedSnapshot = "SNAP";
    args_.DestPath = "/restore/here";
  }
  // The key argument is pasted as it stands into V1's JSON object, so it must be complete members
  // without a trailing comma. A failed ASSERT returns from this helper only; the caller carries
  // on.
  void SetVault(const std::string& key) {
    srv_.SetProfile(kUser, std::string(R"({"Username":"restorer1","Destinations":{"V1":{"DestinationType":1002,)") +
                               R"("LocalcopyPath":"/vault",)" + key + "}}}");
    ASSERT_TRUE(job::GetProfile_noCache(args_));
  }
  // Every call opens a new JobInProgress on the same job_. WaitClose comes before the return
  // because the tests read the job's lines from the server straight afterwards.
  CommandCompletion Run(const std::string& input) {
    int fd = engine_.Input(input);
    job::JobInProgress jip(lib::context::Context::Background(), args_, job_);
    CommandCompletion cc = runRestoreFrom(lib::context::Context::Background(), args_, jip, fd);
    jip.WaitClose();
    ::close(fd);
    return cc;
  }
  // Returns a copy, so a list taken before a run does not grow with it. The job must exist on the
  // server, as the lookup is dereferenced unchecked.
  std::vector<libquarn::JobEntry> Entries() { return srv_.FindJob(job_)->Entries; }
  std::vector<std::string> Messages() { return tests::support::UploadedMessages(srv_, job_); }

  tests::support::FakeEngine engine_;
  tests::support::BackupServer srv_;
  config::CommandLineArguments args_;
  std::string job_;
};

// The argument list the engine child decodes, for the forms of the invocation.
TEST_F(RestoreBody, EngineArgumentList) {
  // Each case changes args_ and lists the whole command expected. In the last one,
  // "a\r\n\r\nb\r\n" must give just the paths a and b: the line ends lose their carriage returns
  // and the empty line is dropped.
  struct Case {
    const char* name;
    std::function<void(config::CommandLineArguments&)> set;
    std::string input;
    Args want;
  } cases[] = {
      {"known counts all set",
       [](auto& a) {
         a.RestoreAll = true;
         // Zero is a known count and is passed on; only -1 means unknown.
         a.KnownFileCount = 3, a.KnownDirCount = 0, a.KnownByteCount = 100;
       },
       "",
       {"engine", "restore", "-RestoreType", "0", "-RestoreDestPath", "/restore/here", "--file-count", "3",
        "--dir-count", "0", "--byte-count", "100", "--", "SNAP"}},
      {"one count unknown",
       [](auto& a) {
         a.RestoreAll = true;
         // A single -1 drops all three count flags, the two known ones included.
         a.KnownFileCount = 3, a.KnownDirCount = -1, a.KnownByteCount = 100;
       },
       "",
       {"engine", "restore", "-RestoreType", "0", "-RestoreDestPath", "/restore/here", "--", "SNAP"}},
      {"type 1 without a destination",
       [](auto& a) {
         a.RestoreAll = true;
         // The full path check applies to folder restores alone, so this type gets through with an
         // empty destination, and no destination flag is expected.
         a.Type = 1, a.DestPath = "";
       },
       "",
       {"engine", "restore", "-RestoreType", "1", "--", "SNAP"}},
      {"restore all leaves the paths",
       [](auto& a) {
         // With RestoreAll the input is never read, so the path supplied below must not turn up as
         // an include.
         a.RestoreAll = true;
         a.OverwriteExistingFiles = true;
       },
       "/docs/a.txt\n",
       {"engine", "restore", "-RestoreType", "0", "-RestoreDestPath", "/restore/here", "-RestoreOverwriteExistingFiles",
        "--", "SNAP"}},
      {"paths with an empty line and CRLF ends", [](auto&) {}, "a\r\n\r\nb\r\n",
       {"engine", "restore", "-RestoreType", "0", "-RestoreDestPath", "/restore/here", "--include", "a", "--include",
        "b", "--", "SNAP"}},
  };
  // Counts engine starts over the whole table. A snapshot is always named here, so each case adds
  // exactly one call, and the last call is the case's own.
  size_t runs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::CommandLineArguments saved = args_;
    c.set(args_);
    CommandCompletion cc = Run(c.input);
    // Restored before the checks, so that no case inherits the changes of the one before.
    args_ = saved;
    EXPECT_EQ(cc.Sev, Severity::Info) << testing::PrintToString(Messages());
    auto calls = engine_.Calls();
    ASSERT_EQ(calls.size(), ++runs);
    EXPECT_EQ(calls.back(), c.want);
  }
  // The job's lines have piled up over the table: two for each run, ten for the five cases, and
  // nothing else.
  std::vector<std::string> want;
  for (size_t i = 0; i < runs; i++) want.insert(want.end(), {"Looking up account settings...", "Starting restore..."});
  EXPECT_EQ(Messages(), want);
}

// Items that failed never leave the job a success: a warning while files were
// restored by an engine that ended well, an error when none were. An engine that ends
// in failure makes the job an error whatever it restored (its storage went away, or its
// walk was cut short), with the count of files it did not restore.
TEST_F(RestoreBody, ItemErrorsJudgedByTheRestoredFilesAndTheEnginesEnd) {
  // want is the severity the job body returns, worstLine the gravest line uploaded during the run,
  // and countLine the "were not restored" line, empty when none may appear. The count line needs
  // both a failed engine and a count on its standard error. In "nothing restored, exit 1" the
  // failure is judged first, so the count is logged and not "No files were restored!".
  struct Case {
    const char* name;
    std::string out, err;
    int code;
    Severity want;
    Severity worstLine;
    std::string countLine;
  } cases[] = {
      {"clean", "CONTROL TOTALFILES 3\n", "", 0, Severity::Info, Severity::Info, ""},
      {"item errors, exit 0", "CONTROL TOTALFILES 3\n", "Encountered 2 error(s).\n", 0, Severity::Warning,
       Severity::Warning, ""},
      {"item errors, exit 1", "CONTROL TOTALFILES 3\n", "Encountered 2 error(s).\n", 1, Severity::Error,
       Severity::Error, "2 file(s) were not restored."},
      {"cut off by the storage", "CONTROL TOTALFILES 31\n",
       "Encountered 9 error(s).\nThe Storage Vault did not answer for 2 minutes.\n", 1, Severity::Error,
       Severity::Error, "9 file(s) were not restored."},
      {"nothing restored, exit 0", "CONTROL TOTALFILES 0\n", "Encountered 4 error(s).\n", 0, Severity::Error,
       Severity::Error, ""},
      {"nothing restored, exit 1", "", "Encountered 4 error(s).\n", 1, Severity::Error, Severity::Error,
       "4 file(s) were not restored."},
      {"a failure of another kind", "CONTROL TOTALFILES 3\n", "Repository damaged\n", 1, Severity::Error,
       Severity::Error, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.Script("stream", c.out, c.err, c.code);
    // Lines of earlier cases are still on the job, so the loops below start from here.
    const size_t before = Entries().size();
    args_.RestoreAll = true;
    CommandCompletion cc = Run("");
    EXPECT_EQ(cc.Sev, c.want);
    auto entries = Entries();
    Severity worst = Severity::Info;
    for (size_t i = before; i < entries.size(); i++) {
      // Ranks Error over Warning over Info by name, without relying on the numeric order of the
      // enum. Once an Error is seen, a later Warning cannot replace it.
      if (entries[i].Severity == Severity::Error || (entries[i].Severity == Severity::Warning && worst == Severity::Info))
        worst = entries[i].Severity;
    }
    EXPECT_EQ(worst, c.worstLine) << testing::PrintToString(Messages());
    bool counted = false;
    for (size_t i = before; i < entries.size(); i++) {
      if (entries[i].Message.find("were not restored") == std::string::npos) continue;
      EXPECT_EQ(entries[i].Message, c.countLine);
      EXPECT_EQ(entries[i].Severity, Severity::Error);
      counted = true;
    }
    // Checks both directions: an expected count line must be present, and an unexpected one must
    // be absent.
    EXPECT_EQ(counted, !c.countLine.empty()) << testing::PrintToString(Messages());
  }
}

// Requests that cannot be carried out as asked fail the job with one E line, and no
// engine starts before the input is complete.
TEST_F(RestoreBody, BadRequests) {
  // engines is the number of engine processes the case may start. It is 0 wherever the request
  // fails before the snapshot listing, and 1 in the last case, where the listing itself has to run
  // to show that the item has no snapshot.
  struct Case {
    const char* name;
    std::function<void(config::CommandLineArguments&, tests::support::FakeEngine&)> set;
    std::string input;
    std::string error;
    size_t engines;
  } cases[] = {
      {"no paths", [](auto&, auto&) {}, "\n\r\n\n", "No paths selected for restore", 0},
      {"a line too long", [](auto&, auto&) {}, "a\n" + std::string(70000, 'x') + "\nb\n", "Line too long on standard input", 0},
      {"a carriage return in a name", [](auto&, auto&) {}, "Documents/y\rDocuments\ny\n",
       "The file name \"Documents/y\\rDocuments\" holds a line break and cannot be selected; restore its folder instead.", 0},
      {"no paths and no snapshot", [](auto& a, auto&) { a.SelectedSnapshot = ""; }, "\n",
       "No paths selected for restore", 0},
      {"unknown vault", [](auto& a, auto&) { a.SelectedDestination = "V9"; }, "a\n",
       "Can't restore: An invalid Storage Vault was selected.", 0},
      {"no snapshot and no item",
       [](auto& a, auto&) {
         // The missing item is noticed only after the paths are read, so the input must hold a
         // valid path to get this far.
         a.SelectedSnapshot = "";
         a.SelectedSource = "";
       },
       "a\n", "Invalid request", 0},
      {"no snapshot of the item",
       [](auto& a, auto& engine) {
         // The listing's comment field carries the item, so s1 belongs to S2 and the search for S1
         // finds nothing.
         a.SelectedSnapshot = "";
         engine.Script("snapshots", R"({"s1":{"time":"2024-01-01T00:00:00Z","comment":"S2"}})");
       },
       "a\n", "No backup snapshots found matching the selected filter", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config::CommandLineArguments saved = args_;
    // Baselines for this case, since both the job's lines and the engine's calls carry over from
    // earlier ones.
    const size_t before = Entries().size(), started = engine_.Calls().size();
    c.set(args_, engine_);
    CommandCompletion cc = Run(c.input);
    args_ = saved;
    EXPECT_EQ(cc.Sev, Severity::Error);
    auto entries = Entries();
    ASSERT_FALSE(entries.empty());
    // The error must be the last line, because the body returns as soon as it has logged it.
    EXPECT_EQ(entries.back().Message, c.error);
    EXPECT_EQ(entries.back().Severity, Severity::Error);
    size_t errors = 0;
    for (size_t i = before; i < entries.size(); i++) errors += entries[i].Severity == Severity::Error;
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(engine_.Calls().size() - started, c.engines);
  }
}

// The engine's environment is built before any input is read or engine started, so a key that
// cannot be loaded ends the job with no engine call at all.
TEST_F(RestoreBody, VaultKeyThatDoesNotDecrypt) {
  SetVault(R"("EncryptionKeyEncryptionMethod":2002,"EncryptedEncryptionKey":"bm90IGEga2V5")");
  args_.RestoreAll = true;
  EXPECT_EQ(Run("").Sev, Severity::Error);
  // Only the prefix is compared; the reason that follows it is left open.
  EXPECT_TRUE(Messages().back().starts_with("Loading Storage Vault encryption key: ")) << Messages().back();
  EXPECT_TRUE(engine_.Calls().empty());
}

// Without a snapshot the newest of the item is restored; one with an unreadable time
// is logged and passed over.
TEST_F(RestoreBody, NewestSnapshotOfTheItem) {
  args_.SelectedSnapshot = "";
  // "other" has the latest time but belongs to S2, and "odd" has no readable time, so "new" must
  // win over "old".
  engine_.Script("snapshots", R"({"old":{"time":"2024-01-01T00:00:00Z","comment":"S1"},)"
                              R"("new":{"time":"2024-02-01T00:00:00Z","comment":"S1"},)"
                              R"("odd":{"time":"soon","comment":"S1"},)"
                              R"("other":{"time":"2025-01-01T00:00:00Z","comment":"S2"}})");
  // Still Info: the unreadable time is logged with LogInfo, which leaves the completion alone,
  // unlike a snapshot dated ahead, which is logged as a Warning against it.
  EXPECT_EQ(Run("/x\n").Sev, Severity::Info);
  auto calls = engine_.Calls();
  // The listing comes first, then the restore. The snapshot is the last argument because
  // EngineArgs puts it after the "--".
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Args{"engine", "snapshots", "--nolock"}));
  EXPECT_EQ(calls[1].back(), "new");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Looking up account settings...", "Finding latest snapshot to restore...",
                                                  "Couldn't parse timestamp for snapshot odd", "Starting restore..."}));
}

}  // namespace
}  // namespace quarnc::tasks::restore
