/*
 * Turns an item's INCLUDE and MODE properties into a shadow copy target and hands it to the shared
 * step that backs up the affected files. The selection gets its component lister and log passed
 * in, and the first bad property ends it with an error, so a partial target is never returned.
 * Component lists are fetched at most once per writer within a call. The run step supplies the
 * real lister and the job's log, and reports a failed selection before the backup itself starts.
 */
#include "quarnc/tasks/backup/vsswriter.h"

#include <map>
#include <optional>

#include "lib/json/json.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/keys.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;

lib::Result<vssSnapshotTarget> vssWriterSelection(const PropertyMap& props, const writerComponentLister& list,
                                                  const VssLog& log) {
  vssSnapshotTarget target;
  target.AutoAddVolumesForAffectedFiles = true;
  target.UseCustomIncrementalMode = true;
  target.IncrementalMode = 1;
  // Keyed by the GUID string rebuilt from the parsed value, so several INCLUDE properties for one
  // writer list it, and log its notices, only once.
  std::map<std::string, std::vector<vssbrowse::VSSComponentEntry>> cache;

  // The type text is converted first because it is the only field that can fail; path and name are
  // taken as they are.
  auto component = [](std::string_view ctype, std::string path, std::string name) -> lib::Result<vssWriterComponent> {
    auto type = stringToCType(ctype);
    if (!type) return lib::Fail(type.error());
    return vssWriterComponent{*type, std::move(path), std::move(name), ""};
  };

  for (const auto& [key, value] : props) {
    if (key == "MODE") {
      auto mode = stringToIncrementalMode(value);
      if (!mode) return lib::Fail(mode.error());
      target.IncrementalMode = *mode;
      continue;
    }
    if (!HasKeyPrefix(key, "INCLUDE")) continue;
    // JSON null decodes as no list, which counts as an empty one.
    std::optional<std::vector<std::string>> decoded;
    if (auto err = lib::json::Unmarshal(value, decoded)) {
      return lib::Fail(errors::Errorf("Malformed property '%s' (%s)", key, err.Text()));
    }
    std::vector<std::string> parts = decoded.value_or(std::vector<std::string>{});
    if (parts.empty()) return lib::Fail(errors::Errorf("Malformed property '%s' (%s)", key, "Unexpected length"));
    auto writer = shadowkit::ParseGUID(parts[0]);
    if (!writer) return lib::Fail(errors::Errorf("Malformed property '%s' (%s)", key, "Expected GUID"));
    const std::string id = writer->CurlyBraceString();
    // Creating the entry here makes a writer without components count as selected, so the empty
    // check at the end fails only when there was no INCLUDE property.
    auto& entry = target.WriterComponents[id];

    auto cached = cache.find(id);
    if (cached == cache.end()) {
      auto listing = list(*writer);
      if (listing.Err) {
        return lib::Fail(errors::Errorf("Couldn't list components for selected %s: %s",
                                        shadowkit::FormatWellKnownVSSWriter(*writer), listing.Err.Text()));
      }
      for (const auto& notice : listing.Comments) log("Notice: " + notice, Severity::Info);
      cached = cache.emplace(id, std::move(listing.Components)).first;
    }

    // A lone GUID selects the whole writer: each listed component is added.
    if (parts.size() == 1) {
      for (const auto& c : cached->second) {
        auto comp = component(c.CType, c.Path, c.Name);
        if (!comp) return lib::Fail(comp.error());
        entry.push_back(std::move(*comp));
      }
    } else if (parts.size() == 4) {
      // Four parts are writer, path, name and type, hence index 3 goes first. The component is not
      // looked up in the listing.
      auto comp = component(parts[3], parts[1], parts[2]);
      if (!comp) return lib::Fail(comp.error());
      entry.push_back(std::move(*comp));
    }
  }
  if (target.WriterComponents.empty()) return lib::Fail(errors::New("No VSS components selected for backup."));
  return target;
}

job::CommandCompletion runBackupset_VssAwareComponentType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                            const config::CommandLineArguments& args,
                                                                            job::JobInProgress& jip,
                                                                            const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  jip.LogInfo(sz::Tr("Preparing for backup..."));
  auto target = vssWriterSelection(p.EngineProps, vssbrowse::GetVSSComponentsForSingleWriter, JobLog(jip));
  if (!target) return jip.TaskError(cc, target.error().Text());
  cc.Update(runBackupset_vssTargetAffectedFiles(ctx, args, jip, p.SourceID, p.RepoEnv, std::move(*target), {}));
  return cc;
}

}  // namespace quarnc::tasks::backup
