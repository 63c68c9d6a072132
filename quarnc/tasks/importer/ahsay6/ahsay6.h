// The importer of the settings of the Ahsay backup clients of version 6 (OBM and ACB):
// finds each user's "Profile.sys", de-scrambles and checks it, offers it as one
// configuration, and turns its backup sets for this computer into Protected Items,
// Storage Vaults and backup rules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnc/tasks/importer/importcommon/importcommon.h"

namespace quarnc::tasks::importer::ahsay6 {

using importcommon::Error;
using importcommon::ImportEnvironment;
using importcommon::Result;

// The scrambling of the other product's file: each byte exclusive-or a one-byte key
// that starts at a value and changes by a step (added modulo 256) from byte to byte.
// The two values belong to the other product's format and are settings here.
inline constexpr const char* kKeyStartEnv = "QUARN_AHSAY6_KEY_START";
inline constexpr const char* kKeyStepEnv = "QUARN_AHSAY6_KEY_STEP";
struct ScrambleKey {
  uint8_t Start = 0, Step = 0;
};
// The key of the settings; none when either is unset, an error when one is malformed.
Result<std::optional<ScrambleKey>> KeyFromSettings();
// Its own inverse.
void decryptProfileSysFormat(std::string& bytes, ScrambleKey key);

// The folders that the installation's "home.txt" lists, one a line, blanks, tabs and
// carriage returns around each dropped and empty lines skipped. A line holding a NUL
// names no folder (the system would read it only up to the NUL) and is skipped too.
std::vector<std::string> HomeListFolders(std::string_view text);

struct ScheduleCommon {
  int64_t Hour = 0, Minute = 0, Interval = 0;
  std::string BackupType, Name;
};
struct WeeklySchedule : ScheduleCommon {
  bool Days[7] = {};
};
struct MonthlySchedule : ScheduleCommon {
  int64_t Date = 0;
};
struct CustomSchedule : ScheduleCommon {
  std::string Date;
};
struct Filter {
  std::string Type;
  bool Include = false, Only = false, ApplyDir = false, ApplyFile = false;
  std::vector<std::string> Patterns;
};
struct Command {
  std::string Path, WorkingDir;
};
struct ExtraLocalBackup {
  bool Enabled = false, SkipOffsite = false;
  std::string BackupTo;
};
struct RetentionPolicy {
  std::string Unit;
  int64_t Period = 0;
};
struct Backupset {
  std::string Name, Type, AdminUsername, AdminPassword, WorkingDir, TnsPort, OracleHost, NotesIni, LanDomain,
      LanUsername, LanPassword, ScheduleHost;
  bool EnabledShadowCopy = false;
  std::vector<std::string> SelSource, DeSource;
  std::vector<ScheduleCommon> Daily;
  std::vector<WeeklySchedule> Weekly;
  std::vector<MonthlySchedule> Monthly;
  std::vector<CustomSchedule> Custom;
  std::vector<Filter> Filters;
  std::vector<RetentionPolicy> Retention;
  std::vector<Command> PreCmd, PostCmd;
  std::vector<ExtraLocalBackup> ExtraLocal;
};
// The parsed file: what the import reads of it.
struct ProfileRoot {
  std::string LoginName, Alias;
  std::vector<Backupset> Backupsets;
};

// Parses the de-scrambled file, checking every attribute of a known kind.
Result<ProfileRoot> ParseProfile(std::string_view xml);

class Source : public importcommon::ImportSource {
 public:
  Source(std::string filepath, bool isOBM, ProfileRoot profile)
      : filepath_(std::move(filepath)), isOBM_(isOBM), profile_(std::move(profile)) {}
  Error Apply(const std::string& deviceID, libquarn::UserProfileConfig& profile, ImportEnvironment& env) override;
  std::string ConsistentIdentifier() const override { return importcommon::PathIdentifier(filepath_); }
  std::string Name() const override;

 private:
  std::string filepath_;
  bool isOBM_;
  ProfileRoot profile_;
};

// The computer's SQL Server instances (the import's view of them; tests give their own).
using InstanceLister = std::function<Result<std::vector<std::string>>()>;

// The import of one parsed file into profile; file names it in the warnings.
void ApplyProfile(const ProfileRoot& root, const std::string& deviceID, libquarn::UserProfileConfig& profile,
                  ImportEnvironment& env, const InstanceLister& instances = {}, std::string_view file = {});

class Finder : public importcommon::ImportSourceFinder {
 public:
  Result<std::vector<importcommon::SourcePtr>> ScanNow() override;
  // The candidate profile folders, in ascending byte order.
  Result<std::vector<std::string>> potentialLocations() const;
  // The other product's installation folder, from its scheduler service.
  static Result<std::string> appInstallDir();
};

// Enables the backup privilege for the process (a failure is ignored) and gives a Finder.
std::shared_ptr<Finder> NewAhsay6ImportSourceFinder();

}  // namespace quarnc::tasks::importer::ahsay6
