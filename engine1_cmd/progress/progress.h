// The progress reporters of the engine's long-running verbs: accumulators whose callbacks
// print "CONTROL" lines (and a few plain lines) that the parent job process reads as the
// job's progress record and totals. When standard output is a terminal, a person reads
// it: the progress record and the "CONTROL INFO" texts are one status line rewritten in
// place instead; every other line is as it is for a parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine1/backend.h"
#include "engine1/progress.h"

namespace engine1_cmd::progress {

// The bytes moved to and from storage since the process opened it.
class TransferStatsTracker {
 public:
  virtual ~TransferStatsTracker() = default;
  virtual int64_t GetDownloadedByteCount() = 0;
  virtual int64_t GetUploadedByteCount() = 0;
};
using TrackerPtr = std::shared_ptr<TransferStatsTracker>;

// The counters of a repository's backend (which must outlive the tracker).
TrackerPtr TrackBackend(engine1::Backend& backend);

using ProgressPtr = std::unique_ptr<engine1::Progress>;

// The progress record as a person reads it: bytes done of all, the share, items done of
// all, the rate and the time left (without a known total: bytes, items and rate).
std::string TerminalLine(const engine1::ProgressInfoLine& line);

// Scan of a files backup: "Found ... please wait..." lines, then the scan totals.
ProgressPtr NewScanProgress();
// The transfer line (throughput, time left, transferred bytes); no totals.
ProgressPtr NewTransferProgress(const engine1::Stat& expected, TrackerPtr tracker);
// Transfer lines, then the backup's duration, rate and totals.
ProgressPtr NewArchiveProgress(const engine1::Stat& expected, TrackerPtr tracker);
// Transfer lines, then the restored counts and the totals.
ProgressPtr NewRestoreProgress(const engine1::Stat& expected, TrackerPtr tracker);
// Transfer lines, then the folder, file and size totals.
ProgressPtr NewDeleteProgress(const engine1::Stat& expected, TrackerPtr tracker);
// "CONTROL INFO Loaded n/max description, please wait..." with the Blobs counter.
ProgressPtr NewMaxProgress(uint64_t max, std::string description);

}  // namespace engine1_cmd::progress
