/*
 * Turns the Hyper-V machines found on this computer and the item's keys into a shadow-copy target
 * and backs up the files it covers. The run function browses the machines, lets hypervSelection
 * choose among them and passes the result to runBackupset_vssTargetAffectedFiles. Problems with
 * single machines are logged as warnings and raise the severity, while contradictory keys or an
 * empty choice end the step with an error.
 */
#include "quarnc/tasks/backup/hyperv.h"

#include <algorithm>
#include <set>

#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/keys.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;

lib::Result<writerSelection> hypervSelection(const std::vector<hvbrowse::HVMachineInfo>& found,
                                             const PropertyMap& props, const VssLog& log, Severity& sev) {
  // IDs are compared exactly as the browse returned them. Upper case comes in later, for the
  // component alone, so a stored ID in another case counts as not found.
  std::set<std::string> known;
  for (const auto& m : found) known.insert(m.ID);
  std::vector<std::string> selected;
  auto select = [&](const std::string& id) {
    if (std::find(selected.begin(), selected.end(), id) == selected.end()) selected.push_back(id);
  };
  // Made before the loop because EXCLUDE-FILE keys fill its exclusions while the machines are
  // still being chosen.
  writerSelection out;
  const bool all = props.contains("ALL_VMS");
  if (all) {
    for (const auto& m : found) select(m.ID);
  }
  for (const auto& [key, value] : props) {
    if (key == "ALL_VMS") continue;
    if (HasKeyPrefix(key, "EXCEPT-VM")) {
      if (!all) {
        return lib::Fail(
            errors::New(sz::Tr("Misconfiguration: Unexpected 'exclude' directive when 'all VMs' was not selected")));
      }
      // Removing an ID that is not selected does nothing, so an exclusion for a deleted machine is
      // harmless.
      selected.erase(std::remove(selected.begin(), selected.end(), value), selected.end());
    } else if (HasKeyPrefix(key, "VM")) {
      if (all) {
        return lib::Fail(
            errors::New(sz::Tr("Misconfiguration: Unexpected 'include' directive when 'all VMs' was selected")));
      }
      if (known.contains(value)) {
        select(value);
      } else {
        // A missing machine does not stop the others from being backed up, but the job no longer
        // ends as plain Info.
        log(lib::fmt::Sprintf(sz::Tr("Selected virtual machine not found: '%s'"), value), Severity::Warning);
        libquarn::Update(sev, Severity::Warning);
      }
    } else if (HasKeyPrefix(key, "EXCLUDE-FILE")) {
      out.extraExclusions.push_back(value);
    }
  }
  log(lib::fmt::Sprintf(sz::Tr("Selected %d of %d virtual machine(s)."), selected.size(), known.size()),
      Severity::Info);
  // Reached, for example, when ALL_VMS is set and each machine found is excluded, or when none of
  // the named ones exists. Stopping here keeps a target without components from going further.
  if (selected.empty()) return lib::Fail(errors::New("No virtual machines selected for backup."));

  // The index creates the writer's entry, and the reference fills it in place, one component for
  // each machine in the order of selection.
  auto& components = out.target.WriterComponents[shadowkit::HyperVWriter().CurlyBraceString()];
  for (const auto& id : selected) components.push_back(vssWriterComponent{2, "", UpperASCII(id), ""});
  out.target.AutoAddVolumesForAffectedFiles = true;
  out.target.UseCustomIncrementalMode = true;
  out.target.IncrementalMode = 5;  // COPY: the machines' own backup history is left alone
  return out;
}

job::CommandCompletion runBackupset_hypervType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                 const config::CommandLineArguments& args,
                                                                 job::JobInProgress& jip, const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  jip.LogInfo(sz::Tr("Communicating with Hyper-V..."));
  auto found = hvbrowse::BrowseWMI();
  if (!found) return jip.TaskError(cc, found.error().Text());
  jip.LogInfo(sz::Tr("Preparing for Hyper-V backup..."));
  // The selection raises cc.Sev directly, so its warnings remain when the backup's result is
  // merged in below.
  auto sel = hypervSelection(*found, p.EngineProps, JobLog(jip), cc.Sev);
  if (!sel) return jip.TaskError(cc, sel.error().Text());
  cc.Update(runBackupset_vssTargetAffectedFiles(ctx, args, jip, p.SourceID, p.RepoEnv, std::move(sel->target),
                                                sel->extraExclusions));
  return cc;
}

}  // namespace quarnc::tasks::backup
