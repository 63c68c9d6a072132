// The options of a backup, a restore, a file search and a file deletion, as JSON (in
// the profile and the server's commands) and as command-line flags (from a parent
// process to its child).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/flags/flags.h"
#include "lib/json/record.h"

namespace libquarn {

struct BackupJobAdvancedOptions {
  bool SkipAlreadyRunning = false;
  int64_t StopAfter = 0;           // seconds; 0 or less: no limit
  int64_t LimitVaultSpeedBps = 0;  // bytes per second; 0 or less: no limit
  bool ReduceDiskConcurrency = false;
  bool UseOnDiskIndexes = false;
  bool AllowZeroFilesSuccess = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupJobAdvancedOptions;
    return Members(Member("SkipAlreadyRunning", &T::SkipAlreadyRunning), Member("StopAfter", &T::StopAfter),
                   Member("LimitVaultSpeedBps", &T::LimitVaultSpeedBps),
                   Member("ReduceDiskConcurrency", &T::ReduceDiskConcurrency),
                   Member("UseOnDiskIndexes", &T::UseOnDiskIndexes),
                   Member("AllowZeroFilesSuccess", &T::AllowZeroFilesSuccess));
  }

  // Registers the six flags, bound to the fields (which take the defaults at once).
  void FromFlagSet(lib::flags::FlagSet& fs);
  // The arguments for a child process; a negative limit is not passed on.
  std::vector<std::string> ToFlags() const;
  bool operator==(const BackupJobAdvancedOptions&) const = default;
};

// RestoreType codes.
using RestoreType = int64_t;
inline constexpr RestoreType RestoreTypeFolder = 0;
inline constexpr RestoreType RestoreTypeNowhere = 1;
inline constexpr RestoreType RestoreTypeProgramPerFile = 2;
inline constexpr RestoreType RestoreTypeProgramTar = 3;

// Where restored data goes: 0 files below DestPath, 1 nowhere (read and dropped), 2 one
// run of the program DestPath per file, 3 one tar stream into one run of DestPath.
struct RestoreJobAdvancedOptions {
  RestoreType Type = RestoreTypeFolder;
  bool OverwriteExistingFiles = false;
  std::string DestPath;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = RestoreJobAdvancedOptions;
    return Members(Member("Type", &T::Type), Member("OverwriteExistingFiles", &T::OverwriteExistingFiles),
                   Member("DestPath", &T::DestPath));
  }

  // Registers "RestoreType", "RestoreOverwriteExistingFiles" and "RestoreDestPath".
  void FromFlagSet(lib::flags::FlagSet& fs);
  std::vector<std::string> ToFlags() const;
  // Whether the options can be carried out.
  bool Valid() const;
  // DestPath, "nowhere (download only)", "Program Input" or "???" (not translated).
  std::string Describe() const;
  // DestPath and true when the options are no more than a folder to overwrite into.
  std::pair<std::string, bool> RepresentAsDestPathOnly() const;
  bool operator==(const RestoreJobAdvancedOptions&) const = default;
};

struct SearchOptions {
  std::string Filename;
  bool ByRegex = false;
  bool ExactMatch = false;
  bool CaseIgnore = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SearchOptions;
    return Members(Member("Filename", &T::Filename), Member("ByRegex", &T::ByRegex),
                   Member("ExactMatch", &T::ExactMatch), Member("CaseIgnore", &T::CaseIgnore));
  }

  void FromFlagSet(lib::flags::FlagSet& fs);
  // The arguments of the engine's find verb (lower-case flags).
  std::vector<std::string> ToFlags() const;
  bool operator==(const SearchOptions&) const = default;
};

struct DeleteOptions {
  std::string SnapshotID;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("SnapshotID", &DeleteOptions::SnapshotID));
  }

  // Registers "Snapshotid" (the front end's spelling).
  void FromFlagSet(lib::flags::FlagSet& fs);
  // The arguments of the engine's remove verb: "-snapshotid" and the ID.
  std::vector<std::string> ToFlags() const;
  bool operator==(const DeleteOptions&) const = default;
};

}  // namespace libquarn
