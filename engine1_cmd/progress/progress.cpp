/*
 * Builds the progress accumulators that verbs feed with counts, and turns those counts into
 * output. Each factory starts from NewAccumulator and attaches callbacks: OnUpdate shows the
 * running state, and OnDone, where one is set, ends the status display before printing final
 * lines. Running state goes to a status text on a terminal and to control lines otherwise, while
 * totals are printed as control lines in both cases. The archive, restore and delete displays
 * share the update callback of NewTransferProgress and differ in their endings.
 */
#include "engine1_cmd/progress/progress.h"

#include <unistd.h>

#include <algorithm>

#include "engine1/filter/filter.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/lineproto/control.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::progress {

namespace control = lib::lineproto::control;

using engine1::Stat;
using lib::fmt::Sprintf;
using quarnc::sz::Tr;
using std::chrono::nanoseconds;

namespace {

// One line in one write, so that lines of other tasks never split it.
void Print(const std::string& text) { engine1::filter::WriteWhole(1, text + "\n"); }

// Holds a plain reference and asks the backend anew on each call, so the backend must outlive the
// tracker and any progress that keeps it.
class BackendTracker : public TransferStatsTracker {
 public:
  explicit BackendTracker(engine1::Backend& b) : b_(b) {}
  int64_t GetDownloadedByteCount() override { return b_.GetDownloadedByteCount(); }
  int64_t GetUploadedByteCount() override { return b_.GetUploadedByteCount(); }

 private:
  engine1::Backend& b_;
};

ProgressPtr NewAccumulator() {
  auto p = std::make_unique<engine1::Progress>();
  p->Interval = std::chrono::milliseconds(250);
  return p;
}

void PrintTotals(const Stat& s, bool chunks) {
  Print(control::Number(control::kTotalDirs, s.Dirs));
  Print(control::Number(control::kTotalFiles, s.Files));
  Print(control::Number(control::kTotalSize, s.Bytes));
  if (chunks) Print(control::Number(control::kTotalChunks, s.Blobs));
}

// A status text in place of a "CONTROL INFO" line when a person watches the terminal.
void Info(const std::string& text) {
  if (engine1::filter::StdoutIsTerminal()) {
    engine1::filter::WriteStatus(text);
  } else {
    Print(control::Text(control::kInfo, text));
  }
}

// The end of a progress display: its last state stays in view above what follows.
void Done() { engine1::filter::EndStatus(); }

// The transfer line's state; the accumulator runs its callbacks one at a time.
struct TransferState {
  Stat expected;
  uint64_t expectedItems;
  TrackerPtr tracker;
  uint64_t bytesPerMs = 0;
  uint64_t etaSeconds = 0;

  // Rate and remaining time are kept between calls, so an update that cannot compute them shows
  // the last known values. Example: 5,000,000 of 15,000,000 bytes after 2,000 ms give 2,500 bytes
  // per ms, shown as 2,500,000 per second; the missing 10,000,000 bytes take 4,000 ms, so 4
  // seconds are left.
  void Update(const Stat& s, nanoseconds elapsed, bool ticker) {
    uint64_t ms = static_cast<uint64_t>(elapsed.count() / 1000000);
    // Within the first millisecond the division below would be by zero.
    if (ms != 0) {
      bytesPerMs = s.Bytes / ms;
      // The estimate moves on ticker calls alone and needs a known total; other updates repeat the
      // previous one.
      if (expected.Bytes != 0 && ticker) {
        // Tested first because the counts are unsigned: with more bytes done than expected, the
        // subtraction below would wrap to a huge number.
        if (s.Bytes >= expected.Bytes) {
          // The rate is a whole number and is 0 below one byte per millisecond; the next branch
          // then keeps the old estimate instead of dividing by zero.
          etaSeconds = 0;
        } else if (bytesPerMs != 0) {
          etaSeconds = (expected.Bytes - s.Bytes) / bytesPerMs / 1000;
        }
      }
    }
    engine1::ProgressInfoLine line;
    line.Elapsed = elapsed;
    line.Bps = lib::format::Bytes(bytesPerMs * 1000);
    line.BytesDone = s.Bytes;
    line.BytesTotal = expected.Bytes;
    line.ItemsDone = s.Files + s.Dirs;
    line.ItemsTotal = expectedItems;
    line.ErrorsTotal = s.Errors;
    // The tracker is optional; without one both transfer counts are reported as 0.
    line.Uploaded = tracker ? tracker->GetUploadedByteCount() : 0;
    line.Downloaded = tracker ? tracker->GetDownloadedByteCount() : 0;
    line.ETA = lib::format::Seconds(etaSeconds);
    if (engine1::filter::StdoutIsTerminal()) {
      engine1::filter::WriteStatus(TerminalLine(line));
      return;
    }
    Print(control::Text(control::kInfo, control::Text(control::kProgress, line.String())));
  }
};

}  // namespace

std::string TerminalLine(const engine1::ProgressInfoLine& line) {
  const std::string rate = line.Bps;
  // Without a total there is no share to divide out and no time left to tell, so only what is done
  // is shown.
  if (line.BytesTotal == 0) {
    return Sprintf(Tr("%s, %d items, %s/s"), lib::format::Bytes(line.BytesDone), line.ItemsDone, rate);
  }
  // Capped because more may be done than was expected: 50 of 200 bytes gives 25.0%, 300 of 200
  // gives 100.0% and not 150.0%.
  const double share = std::min(100.0, 100.0 * static_cast<double>(line.BytesDone) / static_cast<double>(line.BytesTotal));
  return Sprintf(Tr("%s of %s (%s), %d of %d items, %s/s, %s left"), lib::format::Bytes(line.BytesDone),
                 lib::format::Bytes(line.BytesTotal), Sprintf("%.1f%%", share), line.ItemsDone, line.ItemsTotal, rate,
                 line.ETA);
}

TrackerPtr TrackBackend(engine1::Backend& backend) { return std::make_shared<BackendTracker>(backend); }

ProgressPtr NewScanProgress() {
  auto p = NewAccumulator();
  p->OnUpdate = [](const Stat& s, nanoseconds elapsed, bool) {
    Info(Sprintf(Tr("Found %d files (%s) in %d directories, please wait... (%s)"), s.Files, lib::format::Bytes(s.Bytes),
                 s.Dirs, lib::format::Duration(elapsed)));
  };
  p->OnDone = [](const Stat& s, nanoseconds elapsed, bool) {
    // The status display must end before the totals are printed, so that its last state stays
    // above them.
    Done();
    PrintTotals(s, false);
    Print(Sprintf(Tr("Found %d files (%s) in %d directories. (took %s)"), s.Files, lib::format::Bytes(s.Bytes),
                  s.Dirs, lib::format::Duration(elapsed)));
  };
  return p;
}

ProgressPtr NewTransferProgress(const Stat& expected, TrackerPtr tracker) {
  auto p = NewAccumulator();
  // The state lives in a shared pointer so that copies of the callback work on the same rate and
  // estimate. Expected items are files plus directories, matching how Update counts the done ones:
  // 10 files and 2 directories make 12.
  auto state = std::make_shared<TransferState>(
      TransferState{expected, expected.Files + expected.Dirs, std::move(tracker)});
  // No OnDone is set here; the archive, restore and delete variants each add their own.
  p->OnUpdate = [state](const Stat& s, nanoseconds elapsed, bool ticker) { state->Update(s, elapsed, ticker); };
  return p;
}

ProgressPtr NewArchiveProgress(const Stat& expected, TrackerPtr tracker) {
  auto p = NewTransferProgress(expected, std::move(tracker));
  p->OnDone = [](const Stat& s, nanoseconds elapsed, bool) {
    Done();
    // This rate is the average over the whole run, worked out from the final byte count and not
    // from the last update.
    Print(Sprintf(Tr("Duration: %s, %s"), lib::format::Duration(elapsed), lib::format::Rate(s.Bytes, elapsed)));
    PrintTotals(s, true);
  };
  return p;
}

ProgressPtr NewRestoreProgress(const Stat& expected, TrackerPtr tracker) {
  auto p = NewTransferProgress(expected, std::move(tracker));
  p->OnDone = [](const Stat& s, nanoseconds elapsed, bool) {
    Done();
    Print(Sprintf(Tr("Restored %d directories, %d files in %s"), s.Dirs, s.Files, lib::format::Duration(elapsed)));
    PrintTotals(s, true);
  };
  return p;
}

ProgressPtr NewDeleteProgress(const Stat& expected, TrackerPtr tracker) {
  auto p = NewTransferProgress(expected, std::move(tracker));
  p->OnDone = [](const Stat& s, nanoseconds, bool) {
    Done();
    // Unlike the archive and restore endings, this one leaves out the chunk total and prints no
    // summary sentence.
    PrintTotals(s, false);
  };
  return p;
}

ProgressPtr NewMaxProgress(uint64_t max, std::string description) {
  auto p = NewAccumulator();
  // Progress is counted in blobs against max. The description is moved into the callback, which
  // therefore does not depend on the caller's string.
  p->OnUpdate = [max, description = std::move(description)](const Stat& s, nanoseconds, bool) {
    Info(Sprintf("Loaded %d/%d %s, please wait...", s.Blobs, max, description));
  };
  return p;
}

}  // namespace engine1_cmd::progress
