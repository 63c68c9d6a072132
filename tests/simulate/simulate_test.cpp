// The whole-life simulation of a vault in CI: fixed seeds on a local-folder vault and on
// an S3 server behind a proxy that lies, each a run of drawn events checked after every
// one and a heal at the end; and each check of the simulation seen failing on a fault put
// in by hand, so that none of them is blind. Every wait is on an event (a job's end, a file in the vault); the bound on a
// job is only the most a failing wait may take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/simulate/world.h"
#include "tests/support/temp_dir.h"

namespace {

using tests::simulate::Event;
using tests::simulate::Options;
using tests::simulate::Outcome;

// A store's server that cannot run here (s3rver not installed, no sshd) skips the test,
// as the storage tests skip.
bool NoServer(const Outcome& out) {
  return out.failure && (out.failure->check == "the S3 server starts" || out.failure->check == "the SFTP server starts");
}

std::string Report(const Outcome& out) {
  std::string s = out.Summary() + "world kept in " + out.folder + "\nevents:\n";
  for (const Event& e : out.log) s += "  " + e.Line() + "\n";
  return s;
}

struct Seed {
  uint64_t seed;
  int computers;
  size_t events;
  const char* store = "local";
  friend void PrintTo(const Seed& s, std::ostream* os) { *os << s.store << " seed " << s.seed; }
};

struct Simulation : ::testing::TestWithParam<Seed> {};

TEST_P(Simulation, EveryCheckHoldsThroughTheRunAndTheHeal) {
  Options o;
  o.seed = GetParam().seed;
  o.computers = GetParam().computers;
  o.events = GetParam().events;
  o.store = GetParam().store;
  const Outcome out = tests::simulate::Run(o);
  if (NoServer(out)) GTEST_SKIP() << out.failure->seen;
  ASSERT_FALSE(out.failure) << Report(out);
  EXPECT_EQ(out.log.size(), o.events);
  // The heal's silent deep verification and the check of the vault's files were made.
  EXPECT_EQ(out.checks.at("deep verification is silent after the heal"), 1);
  EXPECT_EQ(out.checks.at("the vault's files are sound"), 1);
}

// Seeds that meet a fault not mended yet stay out of this set until their mend lands
// (docs/testing.md names them); the checks are never loosened for them.
INSTANTIATE_TEST_SUITE_P(Seeds, Simulation,
                         ::testing::Values(Seed{1, 2, 30}, Seed{2, 2, 30}, Seed{3, 3, 30}, Seed{5, 2, 30, "s3"},
                                           Seed{2, 2, 30, "sftp"}),
                         [](const auto& info) {
                           const std::string store = info.param.store;
                           return (store == "local" ? "" : store + "_") + "seed_" + std::to_string(info.param.seed);
                         });

// The same events reach the S3 store's lies: a plan of faults is read as requests the
// proxy fails, drops or answers wrongly, and a lie event alters the answers to a pack.
TEST(SimulationOverS3, TheStoresLiesAreMetAndEveryCheckHolds) {
  // Out of CI's set until its mend lands: when the restore's lie falls on a data pack,
  // the restore asks again with growing waits past its bound (docs/testing.md, a bit
  // flipped in a data pack over S3). QUARN_SIMULATE_KNOWN_FAULTS=1 runs it.
  const char* known = std::getenv("QUARN_SIMULATE_KNOWN_FAULTS");
  if (!known || std::string(known) != "1") GTEST_SKIP() << "meets a fault not mended yet; QUARN_SIMULATE_KNOWN_FAULTS=1 runs it";
  Options o;
  o.store = "s3";
  o.computers = 2;
  // Backups on both computers; the answers to one pack's reads altered during a deep
  // verification (flipped once, cut in every answer, not found twice) and during a restore (flipped and cut in every answer); then a cleanup over an outage of
  // every PUT (its retries carry it through), a backup whose pack upload is answered 200
  // and dropped, a prune whose second pack index is stored and answered 500, a cleanup
  // over listings that leave out what is younger than an hour, and a last backup.
  const std::vector<Event> life = {
      {"backup", 0, 1},   {"write", 0, 3},         {"backup", 1, 5},        {"lie", 0, 2},
      {"lie", 1, 8},      {"lie", 0, 45},          {"lie", 0, 42},          {"lie", 1, 13},
      {"io-error", 0, 41}, {"dropped-write", 1, 42}, {"job-powerloss", 0, 43}, {"stale-listing", 1, 44},
      {"backup", 1, 2}};
  const Outcome out = tests::simulate::Run(o, &life);
  if (NoServer(out)) GTEST_SKIP() << out.failure->seen;
  ASSERT_FALSE(out.failure) << Report(out);
  int lies = 0;
  for (const auto& [k, n] : out.faults) {
    if (k.starts_with("lie ")) lies += n;
  }
  EXPECT_EQ(lies, 5) << out.Summary();
  EXPECT_TRUE(out.faults.contains("the store lied")) << out.Summary();
}

// A short life that reaches every place where a fault is put in by hand: backups on two
// computers, a file changed, a prune after an hour, a deletion, an unlock.
std::vector<Event> Life() {
  return {{"backup", 0, 1}, {"backup", 1, 2}, {"write", 0, 3}, {"backup", 0, 4},
          {"hour", 0, 5},   {"prune", 1, 6},  {"unlock", 0, 7}};
}

struct Sabotage {
  const char* name;
  const char* sabotage;
  const char* check;  // the check that must fail
  const char* store = "local";
  // The life to run; Life() when empty.
  std::vector<Event> life = {};
  friend void PrintTo(const Sabotage& s, std::ostream* os) { *os << s.name; }
};

// A backup on the first computer whose power goes at its first pack's write (it leaves
// its lock), after a backup of the second: the other computer meets the dead lock.
std::vector<Event> DeadLockLife() { return {{"backup", 1, 1}, {"write", 0, 3}, {"job-powerloss", 0, 194}}; }

struct HandPutFault : ::testing::TestWithParam<Sabotage> {};

TEST_P(HandPutFault, FailsItsCheckAndKeepsTheWorld) {
  Options o;
  o.sabotage = GetParam().sabotage;
  o.store = GetParam().store;
  // A stopped job never ends: its wait ends at the bound, which need not be the whole
  // five minutes (but leaves a loaded machine's key derivation in "init" time enough).
  if (o.sabotage == "job-never-ends") o.bound = std::chrono::seconds(60);
  const std::vector<Event> life = GetParam().life.empty() ? Life() : GetParam().life;
  const Outcome out = tests::simulate::Run(o, &life);
  if (NoServer(out)) GTEST_SKIP() << out.failure->seen;
  ASSERT_TRUE(out.failure) << out.Summary();
  EXPECT_EQ(out.failure->check, GetParam().check) << out.failure->Text();
  // Met in the life's events, not while the world was made.
  EXPECT_GT(out.failure->event, 0u) << out.failure->Text();
  EXPECT_NE(out.failure->expected, "");
  EXPECT_NE(out.failure->seen, "");
  // The world stays for a look, with the log that replays it.
  ASSERT_FALSE(out.folder.empty());
  EXPECT_TRUE(std::filesystem::exists(out.folder + "/vault/config"));
  EXPECT_EQ(tests::simulate::ReadLog(out.folder + "/events.log"), out.log);
  std::filesystem::remove_all(out.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandPutFault,
    ::testing::Values(
        Sabotage{"a_restore_that_skips_a_file", "restore-skips-a-file",
                 "a restore that reports success gives back what the snapshot held"},
        Sabotage{"a_cleanup_that_deletes_one_pack_too_many", "cleanup-deletes-a-pack", "no healthy object is deleted"},
        Sabotage{"a_backup_that_drops_one_blob", "backup-drops-a-blob",
                 "no job reports success while its snapshot lacks data"},
        Sabotage{"a_job_that_never_ends", "job-never-ends", "no job runs past its bound"},
        Sabotage{"an_unlock_that_keeps_a_lock", "unlock-keeps-a-lock", "no lock is held for good"},
        Sabotage{"an_unlock_that_removes_a_running_backups_lock", "unlock-removes-a-live-lock",
                 "no live lock is removed"},
        Sabotage{"an_unlock_that_removes_a_lock_younger_than_its_stale_age", "unlock-removes-a-young-lock",
                 "a lock younger than its stale age stays", "local", DeadLockLife()},
        Sabotage{"an_unlock_that_keeps_a_dead_lock_past_its_stale_age", "unlock-keeps-a-dead-lock",
                 "a dead lock stops others no longer than its stale age", "local", DeadLockLife()},
        Sabotage{"over_s3_a_restore_that_skips_a_file", "restore-skips-a-file",
                 "a restore that reports success gives back what the snapshot held", "s3"},
        Sabotage{"over_s3_a_cleanup_that_deletes_one_pack_too_many", "cleanup-deletes-a-pack",
                 "no healthy object is deleted", "s3"},
        Sabotage{"over_s3_a_backup_that_drops_one_blob", "backup-drops-a-blob",
                 "no job reports success while its snapshot lacks data", "s3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing log replays to the same failure, and the shrink drops every event the
// failure does not need: a pack lost by a prune needs a backup and the prune.
TEST(SimulationLog, AFailureReplaysAndShrinksToTheEventsItNeeds) {
  Options o;
  o.sabotage = "cleanup-deletes-a-pack";
  // Without the heal, whose own prune would meet the fault after any one event.
  o.heal = false;
  std::vector<Event> life = {{"write", 0, 11}, {"backup", 0, 1}, {"rename", 0, 12}, {"restore-nowhere", 0, 13},
                             {"lockaudit", 1, 14}, {"prune", 1, 6}, {"backup", 1, 15}};
  const Outcome first = tests::simulate::Run(o, &life);
  ASSERT_TRUE(first.failure) << first.Summary();
  const std::string check = first.failure->check;
  EXPECT_EQ(check, "no healthy object is deleted") << first.failure->Text();
  // It fails at the prune: the events after it were never run.
  EXPECT_EQ(first.log.size(), 6u);
  std::filesystem::remove_all(first.folder);

  const Outcome again = tests::simulate::Run(o, &first.log);
  ASSERT_TRUE(again.failure);
  EXPECT_EQ(again.failure->check, check);
  std::filesystem::remove_all(again.folder);

  int tries = 0;
  tests::support::TempDir tmp;
  Options q = o;
  q.folder = tmp / "shrink";
  const std::vector<Event> shorter = tests::simulate::Shrink(q, first.log, check, &tries);
  EXPECT_EQ(shorter, (std::vector<Event>{{"backup", 0, 1}, {"prune", 1, 6}}));
  EXPECT_GT(tries, 0);
}

}  // namespace

namespace {

// Faults the simulation found, each as the short log its shrink left. A fault not mended
// yet is a known failure: the test expects the check it breaks, and the mend turns its
// flag over, so that from then on the same log must pass every check.
struct Found {
  const char* name;
  std::vector<Event> log;
  const char* check;  // the check the fault breaks
  bool mended;
  const char* store = "local";
  friend void PrintTo(const Found& f, std::ostream* os) { *os << f.name; }
};

struct SimulationFinds : ::testing::TestWithParam<Found> {};

TEST_P(SimulationFinds, TheShortLogOfAFaultPassesOnceItIsMended) {
  Options o;
  o.computers = 1;
  o.store = GetParam().store;
  const Outcome out = tests::simulate::Run(o, &GetParam().log);
  if (NoServer(out)) GTEST_SKIP() << out.failure->seen;
  if (GetParam().mended) {
    ASSERT_FALSE(out.failure) << Report(out);
    return;
  }
  // A known failure: when this expectation fails the fault is mended, and its flag goes.
  ASSERT_TRUE(out.failure) << "the fault is mended: set mended for " << GetParam().name << "\n" << out.Summary();
  EXPECT_EQ(out.failure->check, GetParam().check) << out.failure->Text();
  std::filesystem::remove_all(out.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, SimulationFinds,
    ::testing::Values(
        // A bit flipped in a data pack; the deep verification's removal of the damaged
        // pack fails with an I/O error ("remove 1 error data/"), after it wrote the
        // readable blobs anew; the next backup (nothing changed) reports success with a
        // snapshot whose blob no pack holds whole. Mended when a backup no longer trusts
        // a pack that no index lists by its header alone, and a heal stopped before its
        // removal is finished by the next run.
        Found{"a_heal_stopped_before_its_removal_then_a_backup",
              {{"backup", 0, 100}, {"damage", 0, 1}, {"io-error", 0, 1059}, {"backup", 0, 101}},
              "no job reports success while its snapshot lacks data",
              true},
        // Two answers alike with a byte flipped in a pack, the deep verification's reading
        // and its second reading: the pack is named suspect and its blobs leave the
        // index while it stays in the vault, whole; until a later deep verification
        // reads it whole again, a restore of every snapshot that uses it fails ("not
        // present in any index"). Mended when a doubted pack's blobs stay where a
        // restore finds them, checked as it reads them, with the one doubt mechanism.
        Found{"over_s3_two_flipped_answers_alike_leave_a_whole_pack_out_of_reach",
              {{"backup", 0, 1}, {"lie", 0, 4}},
              "every snapshot restores",
              false,
              "s3"},
        // A computer whose wall clock is hours off signed its requests with its own
        // time, which an S3 server turns away (403, the request's time too far from its
        // own): every job of that computer failed ("BucketExists: HTTP 403", or
        // "Operation interrupted" after its retries), and a snapshot it saved before
        // could not be restored there. Mended: the S3 client, answered that its time is
        // too far off, signs on the server's time (that answer's) from then on.
        Found{"over_s3_a_clock_hours_off",
              {{"backup", 0, 1}, {"clock", 0, 17863737910281200643u}, {"backup", 0, 2}},
              "every snapshot restores",
              true,
              "s3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
