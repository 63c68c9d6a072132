/*
 * Turns the Exchange databases found on the server and the item's keys into a shadow-copy target,
 * then runs the backup of the files that target covers. The run function lists the databases,
 * passes them to exchangeEDBSelection and hands the target and extra exclusions to
 * runBackupset_vssTargetAffectedFiles. The selection works on its arguments alone and reports
 * through the log callback and the severity reference, so it needs no running job. Warnings let
 * the backup go on; an error ends it before a shadow copy is asked for.
 */
#include "quarnc/tasks/backup/exchangeedb.h"

#include <algorithm>
#include <map>

#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/keys.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;

lib::Result<writerSelection> exchangeEDBSelection(const edbbrowse::EdbList& found, const PropertyMap& props,
                                                  const VssLog& log, Severity& sev) {
  // Logs and raises the severity together, so a warning shows in the job's result as well as in
  // its log.
  auto warn = [&](const std::string& text) {
    log(text, Severity::Warning);
    libquarn::Update(sev, Severity::Warning);
  };
  // Databases listed twice under one GUID collapse into one entry, the later one winning; the size
  // of this map is the total in the "Selected %d of %d" line.
  std::map<std::string, edbbrowse::EdbFileInfo> byGUID;
  for (const auto& db : found) byGUID[db.GUID] = db;

  // Selected GUIDs in the order they were chosen, each once.
  std::vector<std::string> selected;
  auto select = [&](const std::string& guid) {
    if (std::find(selected.begin(), selected.end(), guid) == selected.end()) selected.push_back(guid);
  };
  // Presence of the key decides; its value is not looked at. The full list is put in before the
  // loop, so exclusions work wherever they come among the properties.
  const bool all = props.contains("ALL_DATABASES");
  if (all) {
    for (const auto& db : found) select(db.GUID);
  }
  for (const auto& [key, value] : props) {
    if (HasKeyPrefix(key, "EXCEPT-DATABASE")) {
      if (!all) {
        return lib::Fail(errors::New(
            sz::Tr("Misconfiguration: Unexpected 'exclude' directive when 'all databases' was not selected")));
      }
      // A GUID that is not in the list removes nothing and gives no warning, so an exclusion may
      // outlive its database.
      selected.erase(std::remove(selected.begin(), selected.end(), value), selected.end());
    } else if (HasKeyPrefix(key, "DATABASE")) {
      if (all) {
        return lib::Fail(
            errors::New(sz::Tr("Misconfiguration: Unexpected 'include' directive when 'all databases' was selected")));
      }
      // A chosen database that is gone costs a warning, and the others are still backed up. This
      // check also guarantees that byGUID.at below finds each selected GUID.
      if (byGUID.contains(value)) {
        select(value);
      } else {
        warn(lib::fmt::Sprintf(sz::Tr("Selected EDB not found: '%s'"), value));
      }
    }
  }
  // Logged before the empty check, so the counts appear even when the step fails. With three
  // databases found, ALL_DATABASES and one matching exclusion, it reads 2 of 3.
  log(lib::fmt::Sprintf(sz::Tr("Selected %d of %d EDB database(s) on server."), selected.size(), byGUID.size()),
      Severity::Info);
  if (selected.empty()) return lib::Fail(errors::New("No EDB files selected for backup."));

  writerSelection out;
  std::vector<vssWriterComponent> components;
  bool circular = false;
  for (const auto& guid : selected) {
    const auto& db = byGUID.at(guid);
    // Circular logging on one selected database is enough for the warning below; databases left
    // out do not count.
    circular = circular || db.CircularLoggingEnabled;
    std::string server = LowerASCII(db.ServerName);
    components.push_back(vssWriterComponent{2, "Microsoft Exchange Server\\Microsoft Information Store\\" + server,
                                            db.GUID, "Exchange Server\\Microsoft Information Store\\" + server});
  }

  auto mode = props.find("MODE");
  // Type 1 is the full backup, kept with a warning when the item names no mode. A mode that is
  // given but not understood is an error instead, so a typing mistake does not turn into a full
  // backup.
  int64_t backupType = 1;
  if (mode == props.end() || mode->second.empty()) {
    warn(sz::Tr("Exchange backup mode not specified, assuming FULL"));
  } else {
    auto parsed = stringToIncrementalMode(mode->second);
    if (!parsed) {
      return lib::Fail(errors::Errorf(sz::Tr("Invalid mode '%s' for Exchange backup (%s)"), mode->second,
                                      parsed.error().Text()));
    }
    backupType = *parsed;
  }
  // Incremental and differential backups keep the logs, not the databases themselves.
  if (backupType == 2 || backupType == 3) {
    if (circular) warn(sz::Tr("Circular logging is enabled, incremental/differential backups may not perform truncation."));
    out.extraExclusions.push_back("*.edb");
  }

  out.target.AutoAddVolumesForAffectedFiles = true;
  out.target.WriterComponents[shadowkit::ExchangeWriter().CurlyBraceString()] = std::move(components);
  out.target.UseCustomIncrementalMode = true;
  out.target.IncrementalMode = backupType;
  return out;
}

job::CommandCompletion runBackupset_exchangeEDBType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                      const config::CommandLineArguments& args,
                                                                      job::JobInProgress& jip,
                                                                      const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  jip.LogInfo(sz::Tr("Communicating with Exchange Server..."));
  auto found = edbbrowse::GetCompleteDetails(ctx);
  // From here on cc.Sev is shared with the selection: warnings raised there are already in cc when
  // the backup's own result is merged into it.
  if (!found) return jip.TaskError(cc, found.error().Text());
  jip.LogInfo(sz::Tr("Preparing for Exchange Server backup..."));
  auto sel = exchangeEDBSelection(*found, p.EngineProps, JobLog(jip), cc.Sev);
  if (!sel) return jip.TaskError(cc, sel.error().Text());
  // Just the target is moved out of the selection; extraExclusions stays intact for the same call.
  cc.Update(runBackupset_vssTargetAffectedFiles(ctx, args, jip, p.SourceID, p.RepoEnv, std::move(sel->target),
                                                sel->extraExclusions));
  return cc;
}

}  // namespace quarnc::tasks::backup
