/*
 * Carries four sets of job options across a command line. FromFlagSet binds a record's fields to
 * named flags, so that parsing the flag set writes straight into the record, which must therefore
 * stay in place until parsing is done. ToFlags goes the other way and builds an argument list from
 * the current fields. The restore options can also check and describe themselves, by a switch over
 * the type code.
 */
#include "libquarn/commandoptions.h"

namespace libquarn {

void BackupJobAdvancedOptions::FromFlagSet(lib::flags::FlagSet& fs) {
  fs.Int64Var(&StopAfter, "StopAfter", 0, "");
  fs.Int64Var(&LimitVaultSpeedBps, "LimitVaultSpeedBps", 0, "");
  fs.BoolVar(&SkipAlreadyRunning, "SkipAlreadyRunning", false, "");
  fs.BoolVar(&ReduceDiskConcurrency, "ReduceDiskConcurrency", false, "");
  fs.BoolVar(&UseOnDiskIndexes, "UseOnDiskIndexes", false, "");
  fs.BoolVar(&AllowZeroFilesSuccess, "AllowZeroFilesSuccess", false, "");
}

std::vector<std::string> BackupJobAdvancedOptions::ToFlags() const {
  std::vector<std::string> out;
  // A flag and its value are two separate arguments: a StopAfter of 3600 gives "-StopAfter",
  // "3600". Zero is left out because it is also the registered default.
  if (StopAfter > 0) out.insert(out.end(), {"-StopAfter", std::to_string(StopAfter)});
  if (LimitVaultSpeedBps > 0) out.insert(out.end(), {"-LimitVaultSpeedBps", std::to_string(LimitVaultSpeedBps)});
  if (SkipAlreadyRunning) out.push_back("-SkipAlreadyRunning");
  if (ReduceDiskConcurrency) out.push_back("-ReduceDiskConcurrency");
  if (UseOnDiskIndexes) out.push_back("-UseOnDiskIndexes");
  if (AllowZeroFilesSuccess) out.push_back("-AllowZeroFilesSuccess");
  return out;
}

void RestoreJobAdvancedOptions::FromFlagSet(lib::flags::FlagSet& fs) {
  fs.Int64Var(&Type, "RestoreType", 0, "");
  fs.BoolVar(&OverwriteExistingFiles, "RestoreOverwriteExistingFiles", false, "");
  fs.StringVar(&DestPath, "RestoreDestPath", "", "");
}

std::vector<std::string> RestoreJobAdvancedOptions::ToFlags() const {
  // The type is sent even when it is 0, so this list is never empty.
  std::vector<std::string> out{"-RestoreType", std::to_string(Type)};
  if (!DestPath.empty()) out.insert(out.end(), {"-RestoreDestPath", DestPath});
  if (OverwriteExistingFiles) out.push_back("-RestoreOverwriteExistingFiles");
  return out;
}

bool RestoreJobAdvancedOptions::Valid() const {
  // Type is a plain integer that can hold any number, so unknown codes are refused here. Only the
  // nowhere type does without DestPath.
  switch (Type) {
    case RestoreTypeFolder:
    case RestoreTypeProgramPerFile:
    case RestoreTypeProgramTar:
      return !DestPath.empty();
    case RestoreTypeNowhere:
      return true;
    default:
      return false;
  }
}

std::string RestoreJobAdvancedOptions::Describe() const {
  switch (Type) {
    case RestoreTypeFolder:
      return DestPath;
    case RestoreTypeNowhere:
      return "nowhere (download only)";
    case RestoreTypeProgramPerFile:
    case RestoreTypeProgramTar:
      return "Program Input";
    default:
      return "???";
  }
}

std::pair<std::string, bool> RestoreJobAdvancedOptions::RepresentAsDestPathOnly() const {
  // A bare path carries neither type nor overwrite choice, so it can stand for the options only
  // when both have these values. The bool, not the string, tells the caller which case it got.
  if (Type == RestoreTypeFolder && !DestPath.empty() && OverwriteExistingFiles) return {DestPath, true};
  return {"", false};
}

void SearchOptions::FromFlagSet(lib::flags::FlagSet& fs) {
  fs.StringVar(&Filename, "filename", "", "File or dir name to search");
  fs.BoolVar(&ByRegex, "byregex", false, "seacrch by regular expression, disabled by default");
  fs.BoolVar(&ExactMatch, "exactmatch", false, "search for exact filename matching, disabled by default");
  fs.BoolVar(&CaseIgnore, "caseignore", false, "search ignores case sensitivity");
}

std::vector<std::string> SearchOptions::ToFlags() const {
  std::vector<std::string> out{"-filename", Filename};
  if (ByRegex) out.push_back("-byregex");
  if (ExactMatch) out.push_back("-exactmatch");
  if (CaseIgnore) out.push_back("-caseignore");
  return out;
}

void DeleteOptions::FromFlagSet(lib::flags::FlagSet& fs) {
  fs.StringVar(&SnapshotID, "Snapshotid", "", "Snapshot from which file/dir will be deleted.");
}

std::vector<std::string> DeleteOptions::ToFlags() const { return {"-snapshotid", SnapshotID}; }

}  // namespace libquarn
