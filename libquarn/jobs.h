// How jobs are described everywhere: their kind and status codes with display texts,
// the job record the server keeps, and the lines of a job's log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace libquarn {

enum class JobClassification : uint64_t {
  Default = 4000,  // shown as "Job"
  Backup = 4001,
  Restore = 4002,
  Cleanup = 4003,
  Unlock = 4004,
  Delete = 4005,
  Measure = 4006,
  Update = 4007,
  Import = 4008,
  Reindex = 4009,
  Verify = 4010,
};

// The thousands give the family: 5xxx success, 6xxx running, 7xxx failure.
enum class JobStatus : uint64_t {
  Success = 5000,
  Running = 6001,
  RunningRevived = 6002,
  Timeout = 7000,
  Warning = 7001,
  Error = 7002,
  QuotaExceeded = 7003,
  Missed = 7004,
  Cancelled = 7005,
  AlreadyRunning = 7006,  // "Skipped"
  Abandoned = 7007,
};

// The character code of one letter; E is graver than W, W than I.
enum class Severity : int32_t {
  Info = 'I',
  Warning = 'W',
  Error = 'E',
};

// The display text in the given language ("Job" for an unknown kind).
std::string Format(JobClassification c, std::string_view languageCode);
// The display text in the given language; unknown codes by their family, or "Unknown".
std::string Format(JobStatus s, std::string_view languageCode);
// "Error", "Info", "Warning" or "???" (not translated).
std::string Format(Severity s);
// Raises s to the graver of s and other (two unknown values give I).
void Update(Severity& s, Severity other);

// Unix seconds of the clock's now.
int64_t UnixNow(const lib::clock::Clock& clock);

struct BackupJobProgress {
  int64_t Counter = 0;
  int64_t SentTime = 0;      // Unix seconds
  int64_t RecievedTime = 0;  // Unix seconds; the key is spelled so on the wire
  int64_t BytesDone = 0;
  int64_t ItemsDone = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupJobProgress;
    return Members(Member("Counter", &T::Counter), Member("SentTime", &T::SentTime),
                   Member("RecievedTime", &T::RecievedTime), Member("BytesDone", &T::BytesDone),
                   Member("ItemsDone", &T::ItemsDone));
  }
  bool operator==(const BackupJobProgress&) const = default;
};

struct BackupJobDetail {
  std::string GUID;
  std::string Username;
  JobClassification Classification{};
  JobStatus Status{};
  int64_t StartTime = 0;  // Unix seconds
  int64_t EndTime = 0;    // 0 while the job has not ended
  std::string SourceGUID;
  std::string DestinationGUID;
  std::string DeviceID;
  std::string SnapshotID;
  std::string ClientVersion;
  int64_t TotalDirectories = 0;
  int64_t TotalFiles = 0;
  int64_t TotalSize = 0;
  int64_t TotalChunks = 0;
  int64_t UploadSize = 0;
  int64_t DownloadSize = 0;
  std::string CancellationID;
  std::optional<BackupJobProgress> Progress;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupJobDetail;
    return Members(Member("GUID", &T::GUID), Member("Username", &T::Username),
                   Member("Classification", &T::Classification), Member("Status", &T::Status),
                   Member("StartTime", &T::StartTime), Member("EndTime", &T::EndTime),
                   Member("SourceGUID", &T::SourceGUID), Member("DestinationGUID", &T::DestinationGUID),
                   Member("DeviceID", &T::DeviceID), Member("SnapshotID", &T::SnapshotID, kOmitEmpty),
                   Member("ClientVersion", &T::ClientVersion), Member("TotalDirectories", &T::TotalDirectories),
                   Member("TotalFiles", &T::TotalFiles), Member("TotalSize", &T::TotalSize),
                   Member("TotalChunks", &T::TotalChunks), Member("UploadSize", &T::UploadSize),
                   Member("DownloadSize", &T::DownloadSize),
                   Member("CancellationID", &T::CancellationID, kOmitEmpty),
                   Member("Progress", &T::Progress, kOmitEmpty));
  }

  // A new running job of the user: fresh GUID, classification 4000, status 6001,
  // started now, not ended. Other fields are left as they are.
  void Init(std::string_view username, const lib::clock::Clock& clock = *lib::clock::Real());
  // Decodes a document, then puts 4000 in place of a classification outside 4000 to
  // 4999 whether or not decoding failed; returns the decoding error.
  lib::Error InitFromJSON(std::string_view data);
  // Whether the job's span overlaps [from, to], touching ends included. A job that has
  // not ended spans from its start to now.
  bool IsWithinDateRange(int64_t from, int64_t to, const lib::clock::Clock& clock = *lib::clock::Real()) const;
  // The latest of the end (negative counts as 0), the start and the progress times.
  int64_t LatestTimestamp() const;
  bool operator==(const BackupJobDetail&) const = default;
};

// One line of a job's log.
struct JobEntry {
  int64_t Time = 0;  // Unix seconds
  libquarn::Severity Severity{};
  std::string Message;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = JobEntry;
    return Members(Member("Time", &T::Time), Member("Severity", &T::Severity), Member("Message", &T::Message));
  }

  // An entry stamped now, the severity taken unchecked.
  void InitFrom(std::string message, libquarn::Severity severity, const lib::clock::Clock& clock = *lib::clock::Real());
  // Reads "time|letter|message"; never fails (a line without two "|" becomes an error
  // entry quoting it, an unknown letter a warning naming it).
  void InitFromShortString(std::string_view line, const lib::clock::Clock& clock = *lib::clock::Real());
  // An unknown severity becomes W, the message prefixed with "[Unknown severity 'x'] ".
  void AssertSeverityIsValid();
  // "time|letter|message", nothing before or after.
  std::string ToShortString() const;
  bool operator==(const JobEntry&) const = default;
};

}  // namespace libquarn
