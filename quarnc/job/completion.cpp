/*
 * Collects the outcome of a command from the control lines of its child and reduces it to one job
 * status. tryParseControlLine stores what a single line reports; a line that carries a whole
 * completion as JSON is merged through Update. Merging adds up counters, keeps the graver severity
 * and only ever turns flags on, so a later good result cannot hide an earlier failure.
 * GetJobStatus then picks the status from the flags and the severity.
 */
#include "quarnc/job/completion.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "lib/lineproto/control.h"

namespace quarnc::job {

using libquarn::Severity;

namespace {

// Compares by name, so the result does not depend on the numeric values of the enum.
Severity Graver(Severity a, Severity b) {
  if (a == Severity::Error || b == Severity::Error) return Severity::Error;
  if (a == Severity::Warning || b == Severity::Warning) return Severity::Warning;
  return Severity::Info;
}

// Decimal, signed 64-bit; not a number gives 0, out of range the nearest limit.
int64_t ParseNumber(std::string_view text) {
  // strtoll needs a terminated string, which a string_view does not promise, hence the copy.
  std::string s(text);
  errno = 0;
  return std::strtoll(s.c_str(), nullptr, 10);
}

// The counters come from a child's lines: a sum that would leave the range stays at
// its end instead.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both numbers have the same sign, so the sign of b alone tells which
  // end was passed.
  return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

void reportedStats::Update(const reportedStats& other) {
  Dirs = SaturatingAdd(Dirs, other.Dirs);
  Files = SaturatingAdd(Files, other.Files);
  Size = SaturatingAdd(Size, other.Size);
  Chunks = SaturatingAdd(Chunks, other.Chunks);
  UploadSize = SaturatingAdd(UploadSize, other.UploadSize);
  DownloadSize = SaturatingAdd(DownloadSize, other.DownloadSize);
  // Measurements are not added: the later one replaces all three fields together. Start plus end
  // orders them by midpoint without halving, so 105 to 108 (213) replaces 100 to 110 (210). A tie
  // goes to the other side.
  if (SaturatingAdd(other.RepoSizeMeasureStart, other.RepoSizeMeasureEnd) >=
      SaturatingAdd(RepoSizeMeasureStart, RepoSizeMeasureEnd)) {
    RepoSizeMeasureStart = other.RepoSizeMeasureStart;
    RepoSizeMeasureEnd = other.RepoSizeMeasureEnd;
    RepoSize = other.RepoSize;
  }
  if (SaturatingAdd(other.VaultStats.MeasureStarted, other.VaultStats.MeasureCompleted) >=
      SaturatingAdd(VaultStats.MeasureStarted, VaultStats.MeasureCompleted)) {
    VaultStats = other.VaultStats;
  }
}

void CommandCompletion::Update(const CommandCompletion& other) {
  Sev = Graver(Sev, other.Sev);
  Stats.Update(other.Stats);
  InitPerformedAlready = InitPerformedAlready || other.InitPerformedAlready;
  QuotaFailure = QuotaFailure || other.QuotaFailure;
  WasCancelled = WasCancelled || other.WasCancelled;
  WasSkipped = WasSkipped || other.WasSkipped;
  ExclusiveLock = ExclusiveLock || other.ExclusiveLock;
  VaultSilent = VaultSilent || other.VaultSilent;
  // A completion without a snapshot leaves the ID already known in place.
  if (!other.SnapshotID.empty()) SnapshotID = other.SnapshotID;
}

libquarn::JobStatus CommandCompletion::GetJobStatus() const {
  using libquarn::JobStatus;
  // The order sets which cause is reported. A quota failure also sets the severity to Error, so it
  // must be tested before the severity.
  if (QuotaFailure) return JobStatus::QuotaExceeded;
  if (WasCancelled) return JobStatus::Cancelled;
  if (WasSkipped) return JobStatus::AlreadyRunning;
  switch (Sev) {
    case Severity::Info:
      return JobStatus::Success;
    case Severity::Warning:
      return JobStatus::Warning;
    default:
      return JobStatus::Error;
  }
}

std::string CommandCompletion::ToJSON() const {
  // If encoding fails, the result is an empty object, so the caller still gets valid JSON.
  auto text = lib::json::Marshal(*this);
  return text ? *text : std::string("{}");
}

lib::Error CommandCompletion::FromJSON(std::string_view data) { return lib::json::Unmarshal(data, *this); }

// Returns true when the line is one it knows, even if its value is unusable and nothing changes;
// false means the line was not consumed.
bool CommandCompletion::tryParseControlLine(std::string_view line) {
  namespace control = lib::lineproto::control;
  if (!line.starts_with(control::kPrefix)) return false;
  struct NumberLine {
    std::string_view name;
    int64_t reportedStats::*field;
  };
  static constexpr NumberLine kNumbers[] = {
      {control::kTotalDirs, &reportedStats::Dirs},         {control::kTotalFiles, &reportedStats::Files},
      {control::kTotalSize, &reportedStats::Size},         {control::kTotalChunks, &reportedStats::Chunks},
      {control::kUploadSize, &reportedStats::UploadSize}, {control::kDownloadSize, &reportedStats::DownloadSize},
  };
  for (const auto& n : kNumbers) {
    if (auto text = control::ParseText(line, n.name)) {
      // A number line replaces the value: 5 followed by 8 leaves 8, whereas merged completions add
      // up.
      Stats.*n.field = ParseNumber(*text);
      return true;
    }
  }
  if (control::ParseText(line, control::kRepoUsage)) {
    if (auto f = control::ParseRepoUsageFields(line)) {
      Stats.RepoSizeMeasureStart = ParseNumber(f->start);
      Stats.RepoSizeMeasureEnd = ParseNumber(f->end);
      Stats.RepoSize = ParseNumber(f->size);
    }
    return true;
  }
  if (control::IsFlag(line, control::kQuotaFail)) {
    QuotaFailure = true;
    Sev = Severity::Error;
    return true;
  }
  if (control::IsFlag(line, control::kVaultSilent)) {
    VaultSilent = true;
    return true;
  }
  if (control::IsFlag(line, control::kExclusiveLock)) {
    ExclusiveLock = true;
    return true;
  }
  if (control::IsFlag(line, control::kInitPerformedAlready)) {
    InitPerformedAlready = true;
    return true;
  }
  if (control::IsFlag(line, control::kOperationCancelled)) {
    WasCancelled = true;
    return true;
  }
  // A statistics line without its value is still the line, and changes nothing.
  if (control::IsFlag(line, control::kVaultStats)) {
    if (auto text = control::ParseText(line, control::kVaultStats)) {
      auto raw = lib::encoding::base64::DecodeString(*text);
      // Text that is not valid base64 or JSON is dropped without an error.
      if (raw) lib::json::Unmarshal(*raw, Stats.VaultStats).Ignore();
    }
    return true;
  }
  if (auto id = control::ParseText(line, control::kSnapshotID)) {
    SnapshotID = std::string(*id);
    return true;
  }
  if (auto json = control::ParseText(line, control::kCC)) {
    CommandCompletion other;
    other.FromJSON(*json).Ignore();
    // Counters are added here, so the same completion line given twice counts its totals twice.
    Update(other);
    return true;
  }
  return false;
}

}  // namespace quarnc::job
