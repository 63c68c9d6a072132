// The result of every task a job runs and of every child a job starts: the worst
// severity met, the counters, the vault's size and content figures, a few flags and
// the snapshot made. Results are merged from step to step, mapped to a job status at
// the end, and carried from a child to its parent as CONTROL lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "libquarn/statistics.h"
#include "libquarn/jobs.h"

namespace quarnc::job {

struct reportedStats {
  int64_t Dirs = 0;
  int64_t Files = 0;
  int64_t Size = 0;
  int64_t Chunks = 0;
  int64_t UploadSize = 0;
  int64_t DownloadSize = 0;
  int64_t RepoSizeMeasureStart = 0;  // Unix seconds
  int64_t RepoSizeMeasureEnd = 0;    // Unix seconds
  int64_t RepoSize = 0;
  libquarn::ContentMeasurement VaultStats;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = reportedStats;
    return Members(Member("Dirs", &T::Dirs), Member("Files", &T::Files), Member("Size", &T::Size),
                   Member("Chunks", &T::Chunks), Member("UploadSize", &T::UploadSize),
                   Member("DownloadSize", &T::DownloadSize),
                   Member("RepoSizeMeasureStart", &T::RepoSizeMeasureStart),
                   Member("RepoSizeMeasureEnd", &T::RepoSizeMeasureEnd), Member("RepoSize", &T::RepoSize),
                   Member("VaultStats", &T::VaultStats));
  }
  // Counters add up; the later vault measurements win (a tie goes to other).
  void Update(const reportedStats& other);
  bool operator==(const reportedStats&) const = default;
};

struct CommandCompletion {
  libquarn::Severity Sev{};  // 0 while unset
  reportedStats Stats;
  bool InitPerformedAlready = false;
  bool QuotaFailure = false;
  bool WasCancelled = false;
  bool WasSkipped = false;
  bool ExclusiveLock = false;
  std::string SnapshotID;
  // A step ended because the vault stopped answering (kept out of the JSON form unless set).
  bool VaultSilent = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = CommandCompletion;
    return Members(Member("Sev", &T::Sev), Member("Stats", &T::Stats),
                   Member("InitPerformedAlready", &T::InitPerformedAlready),
                   Member("QuotaFailure", &T::QuotaFailure), Member("WasCancelled", &T::WasCancelled),
                   Member("WasSkipped", &T::WasSkipped), Member("ExclusiveLock", &T::ExclusiveLock),
                   Member("SnapshotID", &T::SnapshotID), Member("VaultSilent", &T::VaultSilent, kOmitEmpty));
  }

  // Merges other into this result.
  void Update(const CommandCompletion& other);
  // 7003 quota, 7005 cancelled, 7006 skipped, else by severity: 5000, 7001, 7002.
  libquarn::JobStatus GetJobStatus() const;
  std::string ToJSON() const;
  // Absent keys keep their values.
  lib::Error FromJSON(std::string_view data);
  // Applies one line of a child; true when the line is one of the CONTROL lines this
  // result consumes.
  bool tryParseControlLine(std::string_view line);

  bool operator==(const CommandCompletion&) const = default;
};

}  // namespace quarnc::job
