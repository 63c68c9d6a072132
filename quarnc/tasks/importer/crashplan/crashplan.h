// The importer of the settings of the backup client CrashPlan 4.x: its "my.service.xml",
// per user or for all users, offered when it parses; each backup set becomes one
// file-and-folder Protected Item with one backup rule per Storage Vault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnc/tasks/importer/importcommon/importcommon.h"

namespace quarnc::tasks::importer::crashplan {

using importcommon::Error;
using importcommon::ImportEnvironment;
using importcommon::Result;

struct Pattern {
  std::string Regex;
};
struct PatternList {
  std::vector<Pattern> Windows, Patterns;
};
struct PathEntry {
  std::string Include, Exclude;
};
struct ComputerConfig {
  int64_t ID = 0;
  bool ManifestNil = false;
  std::string ManifestPath;
};
struct RunWindow {
  bool Always = false;
  bool Days[7] = {};
  uint64_t Start = 0, End = 0;  // seconds past midnight
};
struct RetentionSettings {
  int64_t BackupFrequency = 0;  // milliseconds
  int64_t LastWeek = 0, LastNinetyDays = 0, LastYear = 0, PrevYears = 0;  // minutes
};
struct BackupSet {
  int64_t ID = 0;
  std::string Name;
  std::vector<PathEntry> Paths;
  PatternList ExcludeUser;
  std::vector<int64_t> Destinations;
  RunWindow Window;
  bool BackupOpenFiles = false;
  RetentionSettings Retention;
};
// The parsed file: what the import reads of it.
struct ServiceConfig {
  PatternList ExcludeSystem;
  std::vector<BackupSet> BackupSets;
  std::vector<ComputerConfig> Computers;
};

// Parses the file, checking every attribute and element of the kinds it knows.
Result<ServiceConfig> ParseServiceConfig(std::string_view xml);

class Source : public importcommon::ImportSource {
 public:
  Source(std::string filePath, std::string scope, ServiceConfig config, std::string bytes)
      : filePath_(std::move(filePath)), scope_(std::move(scope)), config_(std::move(config)), bytes_(std::move(bytes)) {}
  Error Apply(const std::string& deviceID, libquarn::UserProfileConfig& profile, ImportEnvironment& env) override;
  std::string ConsistentIdentifier() const override { return importcommon::PathIdentifier(filePath_); }
  std::string Name() const override { return scope_ + " (CrashPlan v4.x or compatible)"; }

 private:
  std::string filePath_, scope_;
  ServiceConfig config_;
  std::string bytes_;
};

class Finder : public importcommon::ImportSourceFinder {
 public:
  Result<std::vector<importcommon::SourcePtr>> ScanNow() override;
};

// The pieces of one set's import, open to tests.
std::vector<libquarn::ScheduleConfig> GetSchedule(const RunWindow& w, int64_t backupFrequencyMs);
libquarn::RetentionPolicy GetRetentionPolicy(const RetentionSettings& r);

}  // namespace quarnc::tasks::importer::crashplan
