// The snapshot job actions "restore", "find" and "remove" as the GUI and the dispatcher
// start them: the real torvik in cmd mode against the test backup server, with the real
// engine as its children on a local-folder vault whose snapshots "run-backup" made; and
// the main job's script, scripts/demo.sh, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "libquarn/engine1records.h"
#include "quarnc/sz/source_dir.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::BackupServer;
using tests::support::FieldIn;
using tests::support::TorvikRun;

// The fixture registers this name and password with the server, and Cmd logs in with the same
// pair, so both must come from here or every command would be refused.
constexpr const char* kUser = "restore01";
constexpr const char* kPassword = "pw-restore-1";

// Creates missing parent folders and replaces the whole content. The stream is a temporary, so the
// file is flushed and closed when the statement ends, before a following command reads it.
void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Each test gets its own folder tree, vault and server account, so snapshots and jobs never carry
// over between tests. A test changes files, starts torvik through Cmd, then judges the run by the
// job record on the server (JobOf) as well as by its output.
class SnapshotJobs : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    // The last name of this folder is the first part of the paths inside a snapshot: the file
    // data_ + "/a.txt" is selected as "data/a.txt".
    data_ = base_ + "/data";
    other_ = base_ + "/other";
    WriteFile(data_ + "/a.txt", "first a");
    WriteFile(data_ + "/b.txt", "first b");
    WriteFile(data_ + "/sub/c.txt", "c");
    WriteFile(other_ + "/x.txt", "x");
    // Start returns an error that tests true when it is set. The server must be up before any Cmd,
    // which passes its URL on.
    ASSERT_FALSE(srv_.Start());
    // Two items share the one vault: rule R1 backs up S1 (data) and R2 backs up S2 (other), both
    // to V1. That lets a test put a foreign snapshot beside the item's own. The paths go into the
    // JSON unescaped, so they must hold no quote or backslash.
    srv_.AddAccount(
        kUser, kPassword,
        lib::fmt::Sprintf(R"({"Username":"%s","Sources":{)"
                          R"("S1":{"Description":"Data","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%s"}},)"
                          R"("S2":{"Description":"Other","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%s"}}},)"
                          R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                          R"("BackupRules":{"R1":{"Source":"S1","Destination":"V1"},"R2":{"Source":"S2","Destination":"V1"}}})",
                          kUser, data_, other_, base_ + "/vault"));
  }

  // Runs one torvik action and waits for its result. Standard input carries the password as its
  // first line and then `input`, which the action reads as its paths or snapshot IDs. Event log,
  // registry and pipes are all pointed into the test's own folders.
  TorvikRun Cmd(const std::string& action, std::vector<std::string> extra, const std::string& input) {
    std::vector<std::string> a = {"cmd", "-Action=" + action, "-Username=" + std::string(kUser),
                                  "-Server=" + srv_.URL(), "-PasswordOnStdin"};
    a.insert(a.end(), extra.begin(), extra.end());
    return tests::support::RunTorvik(a,
                                     {{"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                      {"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
                                      {"QUARN_PIPE_DIR", dir_}},
                                     std::string(kPassword) + "\n" + input);
  }
  // The snapshot that a backup of the rule made.
  std::string Backup(const std::string& rule) {
    // The exit code alone does not show that a backup worked, so the job's status is checked as
    // well.
    TorvikRun r = Cmd("run-backup", {"-BackupRule=" + rule}, "");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The list is taken to be in order of creation: its last job is the one this run just made.
    auto jobs = srv_.Jobs(kUser);
    EXPECT_FALSE(jobs.empty());
    // EXPECT only records the failure and goes on, and ASSERT cannot be used in a function that
    // returns a value, so this return keeps back() from being called on an empty list.
    if (jobs.empty()) return "";
    EXPECT_EQ(FieldIn(jobs.back().Completion, "SetStatus"), "5000") << r.out << r.err;
    return FieldIn(jobs.back().Completion, "SnapshotID");
  }
  // The job that the command created (from its "CONTROL JOBREF" line).
  BackupServer::Job JobOf(const TorvikRun& r) {
    const std::string prefix = "CONTROL JOBREF ";
    size_t at = r.out.find(prefix);
    EXPECT_NE(at, std::string::npos) << r.out;
    if (at == std::string::npos) return {};
    // Takes the text between the prefix and the end of its line. For "CONTROL JOBREF abc\n" at
    // position 0 the prefix is 15 long and the line feed is at 18, so the length is 18 - 0 - 15 =
    // 3.
    std::string id = r.out.substr(at + prefix.size(), r.out.find('\n', at) - at - prefix.size());
    auto j = srv_.FindJob(id);
    EXPECT_TRUE(j) << id;
    // An unknown job becomes an empty record, so the caller's own checks fail instead of reading
    // an empty optional.
    return j.value_or(BackupServer::Job{});
  }
  // The job's one error line (empty when there is none or more than one).
  static std::string ErrorLine(const BackupServer::Job& j) {
    std::vector<std::string> errors;
    for (const auto& e : j.Entries)
      if (e.Severity == libquarn::Severity::Error) errors.push_back(e.Message);
    // Because several errors also give an empty string, one comparison with the expected text
    // proves both the wording and that no second error was logged.
    return errors.size() == 1 ? errors[0] : "";
  }
  // Keeps the order of the log, which the tests rely on when they compare lines by position.
  static std::vector<std::string> Messages(const BackupServer::Job& j) {
    std::vector<std::string> out;
    for (const auto& e : j.Entries) out.push_back(e.Message);
    return out;
  }
  // Searches the snapshots given one ID per line and returns the matches keyed by snapshot ID.
  // With "-caseignore" the name "a.txt" also finds "A.TXT".
  libquarn::Engine1SearchList Find(const std::string& snapshots, const std::string& name) {
    TorvikRun r = Cmd("find", {"-Destination=V1", "-filename=" + name, "-caseignore"}, snapshots);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The result is the one line of standard output.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    libquarn::Engine1SearchList list;
    EXPECT_FALSE(lib::json::Unmarshal(r.out, list)) << r.out;
    return list;
  }

  // Must stay declared before base_: members are initialised in order of declaration, and base_ is
  // made from this folder's path. Being first, it is also destroyed after the server.
  tests::support::TempDir tmp_{"torvik-restorejob"};
  std::string base_ = tmp_.Path();
  std::string data_, other_;
  BackupServer srv_;
};

// Without "-Snapshot" the newest snapshot of the item is restored, however new another
// item's is; only the paths read from standard input are restored.
TEST_F(SnapshotJobs, RestoreChosenPathsOfTheNewestSnapshot) {
  ASSERT_FALSE(Backup("R1").empty());
  WriteFile(data_ + "/a.txt", "second a");
  WriteFile(data_ + "/b.txt", "second b");
  const std::string second = Backup("R1");
  // The newest snapshot in the vault is now one of S2. A choice by time alone would pick it and
  // restore x.txt instead of the item's own files.
  ASSERT_FALSE(Backup("R2").empty());

  const std::string out = base_ + "/out";
  // The blank line must be skipped and the carriage return before the last line feed dropped, or
  // "data/b.txt" would not match.
  TorvikRun r = Cmd("restore",
                    {"-Source=S1", "-Destination=V1", "-RestoreType=0", "-RestoreDestPath=" + out},
                    "data/a.txt\n\ndata/b.txt\r\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = JobOf(r);
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Restore);
  EXPECT_EQ(j.Detail.SourceGUID, "S1");
  EXPECT_EQ(j.Detail.DestinationGUID, "V1");
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  // The step to 10 belongs to the search for the latest snapshot. The restore then reports its own
  // progress within 10 to 100, and the short ID shows that the second backup was chosen.
  tests::support::ExpectInOrder(r.out, {"CONTROL JOBREF " + j.Detail.GUID + "\n", "CONTROL MAX 100\n",
                                        "CONTROL SET 5\n", "CONTROL SET 10\n", "CONTROL RANGE 10 100\n",
                                        "Restoring <Snapshot " + second.substr(0, 8), "CONTROL SET 100\n"});
  EXPECT_EQ(Messages(j)[0], "Looking up account settings...");
  EXPECT_EQ(Messages(j)[1], "Finding latest snapshot to restore...");
  EXPECT_EQ(Messages(j)[2], "Starting restore...");
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/a.txt"), "second a");
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/b.txt"), "second b");
  // This file is in the snapshot but was not selected.
  EXPECT_FALSE(fs::exists(out + "/data/sub/c.txt"));
  EXPECT_FALSE(fs::exists(out + "/other"));
}

// With "-Snapshot" that snapshot is restored whole; the progress skips the listing.
TEST_F(SnapshotJobs, RestoreAllOfTheNamedSnapshot) {
  const std::string first = Backup("R1");
  WriteFile(data_ + "/a.txt", "second a");
  // A newer snapshot exists, so falling back to the latest one would give "second a" below.
  ASSERT_FALSE(Backup("R1").empty());

  const std::string out = base_ + "/out";
  // "-RestoreAll" outweighs the path on standard input: a.txt and sub/c.txt come back although
  // only data/b.txt is named there.
  TorvikRun r = Cmd("restore",
                    {"-Source=S1", "-Destination=V1", "-Snapshot=" + first, "-RestoreType=0",
                     "-RestoreDestPath=" + out, "-RestoreAll"},
                    "data/b.txt\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  tests::support::ExpectInOrder(r.out, {"CONTROL MAX 100\n", "CONTROL SET 5\n", "CONTROL RANGE 5 100\n",
                                        "CONTROL SET 100\n"});
  // No search for a snapshot takes place, so the progress goes from 5 straight to the range 5 to
  // 100.
  EXPECT_EQ(r.out.find("CONTROL SET 10\n"), std::string::npos);
  ASSERT_GE(Messages(j).size(), 2u);
  EXPECT_EQ(Messages(j)[0], "Looking up account settings...");
  EXPECT_EQ(Messages(j)[1], "Starting restore...");
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/a.txt"), "first a");
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/sub/c.txt"), "c");
  // The job's figures are the restore's.
  EXPECT_EQ(FieldIn(j.Completion, "SetTotalFiles"), "3");
}

TEST_F(SnapshotJobs, FindThenRemoveFromASnapshot) {
  const std::string first = Backup("R1");
  // Only the second snapshot holds this file. Its name differs from a.txt in case alone, and it
  // lies in another folder, so the two stay separate files.
  WriteFile(data_ + "/sub/A.TXT", "upper");
  const std::string second = Backup("R1");

  // Two IDs around a blank line must give exactly two entries: one match in the first snapshot
  // (data/a.txt) and two in the second (data/a.txt and data/sub/A.TXT).
  auto found = Find(first + "\n\n" + second + "\n", "a.txt");
  ASSERT_EQ(found.size(), 2u);
  ASSERT_EQ(found[first].size(), 1u);
  EXPECT_EQ(found[first][0].Path, "data/a.txt");
  EXPECT_EQ(found[second].size(), 2u);

  TorvikRun r = Cmd("remove", {"-Source=S1", "-Destination=V1", "-Snapshotid=" + second}, "data/a.txt\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = JobOf(r);
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Delete);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  EXPECT_EQ(Messages(j).at(0), "Deleting...");
  // A removal does not edit a snapshot in place. The job names the snapshot that results, and its
  // ID differs from the one given.
  const std::string changed = FieldIn(j.Completion, "SnapshotID");
  ASSERT_FALSE(changed.empty()) << r.out;
  ASSERT_NE(changed, second);

  found = Find(changed + "\n", "a.txt");
  // Of the two matches before the removal only A.TXT is left: the path removes that one file, not
  // every file the search would find.
  ASSERT_EQ(found[changed].size(), 1u);
  EXPECT_EQ(found[changed][0].Name, "A.TXT");
}

// A restore job's outcome follows what it restored: a selection that matched nothing is
// named and a restore of nothing is an error; files kept in place are counted apart and
// are no success; "/a" names the tree path a.
TEST_F(SnapshotJobs, RestoreResultsFollowWhatWasRestored) {
  const std::string snap = Backup("R1");
  const std::string out = base_ + "/out";
  // All three runs restore into the same folder, so their order matters: the first must leave
  // nothing there, the second writes a.txt, and the third meets it.
  auto restore = [&](const std::string& paths) {
    TorvikRun r = Cmd("restore", {"-Source=S1", "-Destination=V1", "-Snapshot=" + snap, "-RestoreType=0",
                                  "-RestoreDestPath=" + out},
                      paths);
    // The command exits with 0 even when the job ends in an error, as in the first run below; the
    // outcome is in the job's status.
    EXPECT_EQ(r.code, 0) << r.err;
    return JobOf(r);
  };
  BackupServer::Job j = restore("data/nothere\n");
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002") << testing::PrintToString(Messages(j));
  const auto messages = Messages(j);
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "The selected path \"data/nothere\" is not in snapshot " + snap.substr(0, 8) + "."),
            messages.end())
      << testing::PrintToString(messages);
  EXPECT_FALSE(fs::exists(out + "/data"));

  // A leading "/" or "./" and a trailing "/" do not change which tree path is meant, and naming a
  // folder restores what is in it.
  j = restore("/data/a.txt\n./data/sub/\n");
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << testing::PrintToString(Messages(j));
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/a.txt"), "first a");
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/sub/c.txt"), "c");

  // Changes the copy that the second run restored, so that an overwrite would show in its content.
  WriteFile(out + "/data/a.txt", "LOCAL EDIT");
  j = restore("data/a.txt\n");
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7001") << testing::PrintToString(Messages(j));
  const auto kept = Messages(j);
  EXPECT_NE(std::find(kept.begin(), kept.end(), "Kept 1 existing file(s) (no overwrite)."), kept.end())
      << testing::PrintToString(kept);
  // What it did, not the line of the restore that found nothing.
  EXPECT_NE(std::find(kept.begin(), kept.end(),
                      "Nothing was restored: everything selected is already there and was kept, not overwritten."),
            kept.end())
      << testing::PrintToString(kept);
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "No files were restored!"), kept.end()) << testing::PrintToString(kept);
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/a.txt"), "LOCAL EDIT");
}

// A name that is not UTF-8 selects that file and no other: beside it stands the name a
// replacement character would make of it. The restore's paths, its destination and the
// removal's paths reach the engine byte for byte.
TEST_F(SnapshotJobs, NamesThatAreNotUTF8SelectExactlyThatFile) {
  // The byte 0xFF never occurs in valid UTF-8. The second name holds EF BF BD instead, the UTF-8
  // form of U+FFFD, which a lossy conversion would put in its place.
  const std::string raw = "q\xff", replaced = "q\xef\xbf\xbd";
  WriteFile(data_ + "/" + raw, "RAW-FF");
  WriteFile(data_ + "/" + replaced, "REPLACEMENT-CHAR");
  const std::string snap = Backup("R1");
  ASSERT_FALSE(snap.empty());

  const std::string out = base_ + "/dest\xff";
  TorvikRun r = Cmd("restore", {"-Source=S1", "-Destination=V1", "-Snapshot=" + snap, "-RestoreType=0",
                                "-RestoreDestPath=" + out},
                    "data/" + raw + "\n");
  BackupServer::Job j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << testing::PrintToString(Messages(j));
  EXPECT_EQ(tests::support::ReadWhole(out + "/data/" + raw), "RAW-FF");
  EXPECT_FALSE(fs::exists(out + "/data/" + replaced));
  // This folder would appear if the destination had been converted on its way to the engine.
  EXPECT_FALSE(fs::exists(base_ + "/dest\xef\xbf\xbd"));

  r = Cmd("remove", {"-Source=S1", "-Destination=V1", "-Snapshotid=" + snap}, "data/" + raw + "\n");
  j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << testing::PrintToString(Messages(j));
  const std::string changed = FieldIn(j.Completion, "SnapshotID");
  ASSERT_FALSE(changed.empty()) << r.out;
  ASSERT_NE(changed, snap);

  // A fresh folder, so that the file restored from the earlier snapshot cannot be mistaken for one
  // from the changed snapshot.
  const std::string all = base_ + "/all";
  r = Cmd("restore", {"-Source=S1", "-Destination=V1", "-Snapshot=" + changed, "-RestoreType=0",
                      "-RestoreDestPath=" + all, "-RestoreAll"},
          "");
  j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "5000") << testing::PrintToString(Messages(j));
  EXPECT_FALSE(fs::exists(all + "/data/" + raw));
  EXPECT_EQ(tests::support::ReadWhole(all + "/data/" + replaced), "REPLACEMENT-CHAR");
  EXPECT_EQ(tests::support::ReadWhole(all + "/data/a.txt"), "first a");
}

// Input that cannot be carried out as asked fails before any engine touches the vault.
TEST_F(SnapshotJobs, BadInput) {
  const std::string snap = Backup("R1");
  // Counted after the one good backup and compared at the end: none of the refused commands may
  // add or remove a snapshot.
  const size_t snapshots = tests::support::FileNames(base_ + "/vault/snapshots").size();

  TorvikRun r = Cmd("restore", {"-Source=S1", "-Destination=V1", "-RestoreType=0", "-RestoreDestPath=" + base_ + "/o"},
                    "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002");
  EXPECT_EQ(ErrorLine(j), "No paths selected for restore") << testing::PrintToString(Messages(j));

  // torvik runs in its installation folder, where a relative destination would land.
  for (const char* dest : {"-RestoreDestPath=relative-dest", "-RestoreDestPath=../up-dest", "-RestoreType=0"}) {
    // The third value only repeats "-RestoreType=0", so that run names no destination at all and
    // must be refused with the same text as the relative ones.
    r = Cmd("restore", {"-Source=S1", "-Destination=V1", "-Snapshot=" + snap, "-RestoreType=0", dest},
            "data/a.txt\n");
    // The server's job says why; so do the exit code and the last line for the caller.
    EXPECT_EQ(r.code, 1) << dest;
    EXPECT_TRUE(r.err.ends_with("The restore destination must be a full path.\n")) << r.err;
    j = JobOf(r);
    EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002") << dest;
    EXPECT_EQ(ErrorLine(j), "The restore destination must be a full path.") << testing::PrintToString(Messages(j));
  }
  for (const char* left : {"relative-dest", "../up-dest", "data/a.txt"})
    EXPECT_FALSE(fs::exists(fs::path(tests::support::BuildDir()) / left)) << left;

  // Lines holding nothing but a carriage return count as blank too, so no path is left.
  r = Cmd("remove", {"-Source=S1", "-Destination=V1", "-Snapshotid=" + snap}, "\n\r\n\n");
  EXPECT_EQ(r.code, 0) << r.err;
  j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002");
  EXPECT_EQ(ErrorLine(j), "No file path provided for delete.") << testing::PrintToString(Messages(j));

  // The first path is valid, yet the overlong line fails the whole job: a removal is not carried
  // out for part of its list.
  r = Cmd("remove", {"-Source=S1", "-Destination=V1", "-Snapshotid=" + snap},
          "data/b.txt\n" + std::string(70000, 'p') + "\n");
  j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002");
  EXPECT_EQ(ErrorLine(j), "Line too long on standard input") << testing::PrintToString(Messages(j));

  r = Cmd("find", {"-Destination=V1", "-filename=a.txt"}, "\n\n");
  EXPECT_EQ(r.code, 1);
  // Standard output is reserved for the result, so a failed search leaves it empty and explains
  // itself on standard error.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.ends_with("\nNo snapshot supplied for searching.\n")) << r.err;

  // The length is given because a plain literal would end at its NUL: NUL, "junk" and the line
  // feed make 6 bytes.
  r = Cmd("find", {"-Destination=V1", "-filename=a.txt"}, snap + std::string("\0junk\n", 6));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("on standard input holds a NUL character."), std::string::npos) << r.err;
  // Again with an explicit length: 10 bytes of path, the NUL, "x" and the line feed make 13.
  // Cutting the line at the NUL would remove the real file data/a.txt, so the line is refused
  // whole.
  r = Cmd("remove", {"-Source=S1", "-Destination=V1", "-Snapshotid=" + snap}, std::string("data/a.txt\0x\n", 13));
  j = JobOf(r);
  EXPECT_EQ(FieldIn(j.Completion, "SetStatus"), "7002");
  EXPECT_EQ(ErrorLine(j), "The line \"data/a.txt\\x00x\" on standard input holds a NUL character.")
      << testing::PrintToString(Messages(j));

  // The profile has only V1, so the search ends before any vault is opened.
  r = Cmd("find", {"-Destination=V9", "-filename=a.txt"}, snap + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.ends_with("\nInvalid Storage Vault selected.\n")) << r.err;

  EXPECT_EQ(tests::support::FileNames(base_ + "/vault/snapshots").size(), snapshots);
}

// The README's main job: the backup and the restore as server-tracked jobs on the
// project's own test backup server, the restored copy compared with the sample.
TEST(MainJob, DemoScriptRunsEndToEnd) {
  tests::support::TempDir tmp("demo-run");
  // TMPDIR and HOME both point into the test's folder, so what the script places under either one
  // stays out of the user's own.
  TorvikRun r = tests::support::RunProgram(
      "/bin/bash", {std::string(QUARN_SOURCE_DIR) + "/scripts/demo.sh"},
      {{"QUARN_BUILD_DIR", tests::support::BuildDir()}, {"QUARN_DEMO_BUILT", "1"}, {"TMPDIR", tmp.Path()},
       {"HOME", tmp.Path()}});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  tests::support::ExpectInOrder(r.out, {"Backup job ", ": status 5000\n", "Restore job ", ": status 5000\n",
                                        "Restored copy is identical to the sample folder.\n", "Jobs with their log lines: ",
                                        "Event log: "});
  const std::string prefix = "Jobs with their log lines: ";
  size_t at = r.out.find(prefix) + prefix.size();
  // The rest of that output line is the path of the file with the job records.
  const std::string jobsFile = r.out.substr(at, r.out.find('\n', at) - at);
  const std::string jobs = tests::support::ReadWhole(jobsFile);
  for (const char* part : {"\"Classification\":4001", "\"Classification\":4002", "Looking up account settings...",
                           "Finding latest snapshot to restore...", "Starting restore..."}) {
    EXPECT_NE(jobs.find(part), std::string::npos) << part << "\n" << jobs;
  }
  // The event log is expected in the same folder as the job records, so its path is derived from
  // theirs.
  const std::string events = tests::support::ReadWhole(fs::path(jobsFile).parent_path() / "events.jsonl");
  EXPECT_NE(events.find("Starting restore..."), std::string::npos) << events;
}

}  // namespace
