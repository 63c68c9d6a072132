#include "quarnc/job/completion.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/encoding/base64/base64.h"

namespace quarnc::job {

using libquarn::Severity;

namespace {

Severity Graver(Severity a, Severity b) {
  if (a == Severity::Error || b == Severity::Error) return Severity::Error;
  if (a == Severity::Warning || b == Severity::Warning) return Severity::Warning;
  return Severity::Info;
}

// Decimal, signed 64-bit; not a number gives 0, out of range the nearest limit.
int64_t ParseNumber(std::string_view text) {
  std::string s(text);
  errno = 0;
  return std::strtoll(s.c_str(), nullptr, 10);
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The counters come from a child's lines: a sum that would leave the range stays at
// its end instead.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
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
  if (!other.SnapshotID.empty()) SnapshotID = other.SnapshotID;
}

libquarn::JobStatus CommandCompletion::GetJobStatus() const {
  using libquarn::JobStatus;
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
  auto text = lib::json::Marshal(*this);
  return text ? *text : std::string("{}");
}

lib::Error CommandCompletion::FromJSON(std::string_view data) { return lib::json::Unmarshal(data, *this); }

bool CommandCompletion::tryParseControlLine(std::string_view line) {
  if (!StartsWith(line, "CONTROL")) return false;
  struct NumberLine {
    std::string_view prefix;
    int64_t reportedStats::*field;
  };
  static constexpr NumberLine kNumbers[] = {
      {"CONTROL TOTALDIRS ", &reportedStats::Dirs},         {"CONTROL TOTALFILES ", &reportedStats::Files},
      {"CONTROL TOTALSIZE ", &reportedStats::Size},         {"CONTROL TOTALCHUNKS ", &reportedStats::Chunks},
      {"CONTROL UPLOADSIZE ", &reportedStats::UploadSize}, {"CONTROL DOWNLOADSIZE ", &reportedStats::DownloadSize},
  };
  for (const auto& n : kNumbers) {
    if (StartsWith(line, n.prefix)) {
      Stats.*n.field = ParseNumber(line.substr(n.prefix.size()));
      return true;
    }
  }
  if (constexpr std::string_view p = "CONTROL REPOUSAGE "; StartsWith(line, p)) {
    std::string_view rest = line.substr(p.size());
    std::vector<std::string_view> parts;
    while (parts.size() < 2) {
      size_t comma = rest.find(',');
      if (comma == std::string_view::npos) break;
      parts.push_back(rest.substr(0, comma));
      rest = rest.substr(comma + 1);
    }
    parts.push_back(rest);
    if (parts.size() == 3) {
      Stats.RepoSizeMeasureStart = ParseNumber(parts[0]);
      Stats.RepoSizeMeasureEnd = ParseNumber(parts[1]);
      Stats.RepoSize = ParseNumber(parts[2]);
    }
    return true;
  }
  if (StartsWith(line, "CONTROL QUOTAFAIL")) {
    QuotaFailure = true;
    Sev = Severity::Error;
    return true;
  }
  if (StartsWith(line, "CONTROL EXCLUSIVE_LOCK")) {
    ExclusiveLock = true;
    return true;
  }
  if (StartsWith(line, "CONTROL INIT_PERFORMED_ALREADY")) {
    InitPerformedAlready = true;
    return true;
  }
  if (StartsWith(line, "CONTROL OPERATION_CANCELLED")) {
    WasCancelled = true;
    return true;
  }
  if (constexpr std::string_view p = "CONTROL VAULTSTATS"; StartsWith(line, p)) {
    constexpr std::string_view full = "CONTROL VAULTSTATS ";
    if (StartsWith(line, full)) {
      auto raw = lib::encoding::base64::DecodeString(line.substr(full.size()));
      if (raw) lib::json::Unmarshal(*raw, Stats.VaultStats).Ignore();
    }
    return true;
  }
  if (constexpr std::string_view p = "CONTROL SNAPSHOTID "; StartsWith(line, p)) {
    SnapshotID = std::string(line.substr(p.size()));
    return true;
  }
  if (constexpr std::string_view p = "CONTROL CC "; StartsWith(line, p)) {
    CommandCompletion other;
    other.FromJSON(line.substr(p.size())).Ignore();
    Update(other);
    return true;
  }
  return false;
}

}  // namespace quarnc::job
