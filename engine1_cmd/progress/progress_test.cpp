/*
 * Pins the exact text the progress reporters write to standard output, since a parent process
 * parses it. Most checks call a reporter's callbacks directly with made-up counts and elapsed
 * times, so neither a real backend nor real waiting is involved. The last test instead drives a
 * reporter through its start, report and done calls on a fake clock, to cover the order in which
 * lines come out. Transfer counters come from a stub whose values the test sets.
 */
#include "engine1_cmd/progress/progress.h"

#include <gtest/gtest.h>

#include "lib/clock/clock.h"

namespace engine1_cmd::progress {
namespace {

using engine1::Stat;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class FixedTracker : public TransferStatsTracker {
 public:
  int64_t up = 0, down = 0;
  int64_t GetDownloadedByteCount() override { return down; }
  int64_t GetUploadedByteCount() override { return up; }
};

// Files come before directories here, while the totals lines print directories first; the tests
// use different numbers for the two so that a swap shows.
Stat Counts(uint64_t files, uint64_t dirs, uint64_t bytes, uint64_t blobs = 0, uint64_t errors = 0) {
  Stat s;
  s.Files = files, s.Dirs = dirs, s.Bytes = bytes, s.Blobs = blobs, s.Errors = errors;
  return s;
}

// The elapsed time is the total since the start, not the time since the previous call. GoogleTest
// allows one stdout capture at a time, so each capture must be read back before the next begins.
std::string Update(engine1::Progress& p, const Stat& s, nanoseconds elapsed, bool ticker) {
  CaptureStdout();
  p.OnUpdate(s, elapsed, ticker);
  return GetCapturedStdout();
}

constexpr const char* kPrefix = "CONTROL INFO CONTROL PROGRESS ";

TEST(TransferProgress, WorkedExample) {
  auto tracker = std::make_shared<FixedTracker>();
  tracker->up = 4000000, tracker->down = 1000;
  // Half of 10485760 bytes in 2500 ms is about 2097 bytes a millisecond, shown as 2.000 MB; the
  // other half needs about 2.5 s, cut to 0:02. Items are files plus directories: 3+1 of 10+2.
  // Uploaded bytes are printed before downloaded ones.
  auto p = NewTransferProgress(Counts(10, 2, 10485760), tracker);
  EXPECT_EQ(p->Interval, milliseconds(250));
  EXPECT_FALSE(p->OnDone);
  EXPECT_EQ(Update(*p, Counts(3, 1, 5242880), milliseconds(2500), true),
            std::string(kPrefix) + "2.50|50.00%|2.000 MB|5242880|10485760|4|12|0|4000000|1000|0:02\n");
}

TEST(TransferProgress, ThroughputAndEstimateRules) {
  // One reporter serves the whole sequence because the estimate carries over between calls, so the
  // order of the updates matters. The rate is in whole bytes a millisecond: 100000 bytes in 200000
  // ms gives 0, which leaves 7:30 standing.
  auto p = NewTransferProgress(Counts(0, 0, 1000000), std::make_shared<FixedTracker>());
  // Within the first millisecond nothing is measured yet.
  EXPECT_EQ(Update(*p, Counts(0, 0, 500), nanoseconds(999999), true),
            std::string(kPrefix) + "0.00|0.05%|0B|500|1000000|0|0|0|0|0|0:00\n");
  // 100000 bytes in 50 s: 2 bytes a millisecond, 900000 left: 450 s.
  EXPECT_EQ(Update(*p, Counts(0, 0, 100000), milliseconds(50000), true),
            std::string(kPrefix) + "50.00|10.00%|1.953 KB|100000|1000000|0|0|0|0|0|7:30\n");
  // A throughput of 0 keeps the last estimate.
  EXPECT_NE(Update(*p, Counts(0, 0, 100000), milliseconds(200000), true).find("|0B|100000|1000000|0|0|0|0|0|7:30\n"),
            std::string::npos);
  // The final calls (no tick) update the throughput but not the estimate.
  EXPECT_NE(Update(*p, Counts(0, 0, 400000), milliseconds(100000), false).find("|3.906 KB|400000|1000000|0|0|0|0|0|7:30\n"),
            std::string::npos);
  // Reaching the expected bytes ends the estimate.
  EXPECT_NE(Update(*p, Counts(0, 0, 1200000), milliseconds(200000), true).find("|100.00%|5.859 KB|1200000|1000000|0|0|0|0|0|0:00\n"),
            std::string::npos);

  // With no expected bytes there is never an estimate.
  auto q = NewTransferProgress(Stat{}, nullptr);
  // Without expected bytes the share is left empty, and a null tracker reports zero for both
  // transfer counters. 4096 bytes in 1000 ms is cut to 4 a millisecond, hence 3.906 KB rather than
  // 4.000 KB.
  EXPECT_EQ(Update(*q, Counts(1, 0, 4096), milliseconds(1000), true), std::string(kPrefix) + "1.00||3.906 KB|4096|0|1|0|0|0|0|0:00\n");
}

TEST(Reporters, TotalsAndTextLines) {
  auto scan = NewScanProgress();
  EXPECT_EQ(Update(*scan, Counts(12, 3, 2048), milliseconds(65000), true),
            "CONTROL INFO Found 12 files (2.000 KB) in 3 directories, please wait... (1:05)\n");
  CaptureStdout();
  scan->OnDone(Counts(12, 3, 2048), milliseconds(65000), false);
  EXPECT_EQ(GetCapturedStdout(),
            "CONTROL TOTALDIRS 3\nCONTROL TOTALFILES 12\nCONTROL TOTALSIZE 2048\n"
            "Found 12 files (2.000 KB) in 3 directories. (took 1:05)\n");

  const Stat final = Counts(7, 2, 3145728, 9);
  auto archive = NewArchiveProgress(Stat{}, nullptr);
  CaptureStdout();
  archive->OnDone(final, milliseconds(2000), false);
  EXPECT_EQ(GetCapturedStdout(), "Duration: 0:02, 1.50 MB/s\nCONTROL TOTALDIRS 2\nCONTROL TOTALFILES 7\n"
                                 "CONTROL TOTALSIZE 3145728\nCONTROL TOTALCHUNKS 9\n");
  auto restore = NewRestoreProgress(Stat{}, nullptr);
  CaptureStdout();
  // 3999 ms prints as 0:03: durations are cut to whole seconds, not rounded.
  restore->OnDone(final, milliseconds(3999), false);
  EXPECT_EQ(GetCapturedStdout(), "Restored 2 directories, 7 files in 0:03\nCONTROL TOTALDIRS 2\nCONTROL TOTALFILES 7\n"
                                 "CONTROL TOTALSIZE 3145728\nCONTROL TOTALCHUNKS 9\n");
  auto del = NewDeleteProgress(Stat{}, nullptr);
  CaptureStdout();
  // The same counts hold 9 blobs, yet deletion prints no chunk total.
  del->OnDone(final, milliseconds(1), false);
  EXPECT_EQ(GetCapturedStdout(), "CONTROL TOTALDIRS 2\nCONTROL TOTALFILES 7\nCONTROL TOTALSIZE 3145728\n");

  auto packs = NewMaxProgress(40, "packs");
  EXPECT_FALSE(packs->OnDone);
  EXPECT_EQ(Update(*packs, Counts(0, 0, 0, 12), milliseconds(10), true), "CONTROL INFO Loaded 12/40 packs, please wait...\n");
}

TEST(Reporters, DoneRepeatsTheUpdateLineBeforeTheTotals) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto p = NewDeleteProgress(Counts(1, 0, 10), nullptr);
  // The fake clock is never advanced, so the elapsed time and rate stay at zero and the expected
  // line is exact.
  p->Clock = clock;
  CaptureStdout();
  p->Start();
  p->Report(Counts(1, 0, 10));
  p->Done();
  std::string line = std::string(kPrefix) + "0.00|100.00%|0B|10|10|1|1|0|0|0|0:00\n";
  EXPECT_EQ(GetCapturedStdout(), line + line + "CONTROL TOTALDIRS 0\nCONTROL TOTALFILES 1\nCONTROL TOTALSIZE 10\n");
}

}  // namespace
}  // namespace engine1_cmd::progress
