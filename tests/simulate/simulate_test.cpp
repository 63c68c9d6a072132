// The whole-life simulation of a vault in CI: fixed seeds on a local-folder vault, each
// a run of drawn events checked after every one and a heal at the end; and each check
// of the simulation seen failing on a fault put in by hand, so that none of them is
// blind. Every wait is on an event (a job's end, a file in the vault); the bound on a
// job is only the most a failing wait may take.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/simulate/world.h"
#include "tests/support/temp_dir.h"

namespace {

using tests::simulate::Event;
using tests::simulate::Options;
using tests::simulate::Outcome;

std::string Report(const Outcome& out) {
  std::string s = out.Summary() + "world kept in " + out.folder + "\nevents:\n";
  for (const Event& e : out.log) s += "  " + e.Line() + "\n";
  return s;
}

struct Seed {
  uint64_t seed;
  int computers;
  size_t events;
  friend void PrintTo(const Seed& s, std::ostream* os) { *os << "seed " << s.seed; }
};

struct Simulation : ::testing::TestWithParam<Seed> {};

TEST_P(Simulation, EveryCheckHoldsThroughTheRunAndTheHeal) {
  Options o;
  o.seed = GetParam().seed;
  o.computers = GetParam().computers;
  o.events = GetParam().events;
  const Outcome out = tests::simulate::Run(o);
  ASSERT_FALSE(out.failure) << Report(out);
  EXPECT_EQ(out.log.size(), o.events);
  // The heal's silent deep verification and the check of the vault's files were made.
  EXPECT_EQ(out.checks.at("deep verification is silent after the heal"), 1);
  EXPECT_EQ(out.checks.at("the vault's files are sound"), 1);
}

// Seeds that meet a fault not mended yet stay out of this set until their mend lands
// (docs/testing.md names them); the checks are never loosened for them.
INSTANTIATE_TEST_SUITE_P(Seeds, Simulation,
                         ::testing::Values(Seed{1, 2, 30}, Seed{2, 2, 30}, Seed{3, 3, 30}),
                         [](const auto& info) { return "seed_" + std::to_string(info.param.seed); });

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
  friend void PrintTo(const Sabotage& s, std::ostream* os) { *os << s.name; }
};

struct HandPutFault : ::testing::TestWithParam<Sabotage> {};

TEST_P(HandPutFault, FailsItsCheckAndKeepsTheWorld) {
  Options o;
  o.sabotage = GetParam().sabotage;
  // A stopped job never ends: its wait ends at the bound, which need not be the whole
  // five minutes (but leaves a loaded machine's key derivation in "init" time enough).
  if (o.sabotage == "job-never-ends") o.bound = std::chrono::seconds(60);
  const std::vector<Event> life = Life();
  const Outcome out = tests::simulate::Run(o, &life);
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
        Sabotage{"an_unlock_that_keeps_a_lock", "unlock-keeps-a-lock", "no lock is held for good"}),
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
  friend void PrintTo(const Found& f, std::ostream* os) { *os << f.name; }
};

struct SimulationFinds : ::testing::TestWithParam<Found> {};

TEST_P(SimulationFinds, TheShortLogOfAFaultPassesOnceItIsMended) {
  Options o;
  o.computers = 1;
  const Outcome out = tests::simulate::Run(o, &GetParam().log);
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
              true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
