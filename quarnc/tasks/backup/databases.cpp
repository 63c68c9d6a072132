/*
 * Picks the databases an item covers and streams their dumps into one engine run. An item type
 * would choose names first, turn them into a request of commands, and pass that to
 * RunDatabaseDumps.
 */
#include "quarnc/tasks/backup/databases.h"

#include <algorithm>

#include "quarnc/job/runners.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::backup {

std::vector<std::string> ValuesWithPrefix(const PropertyMap& props, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& [k, v] : props) {
    if (k.starts_with(prefix)) out.push_back(v);
  }
  return out;
}

std::vector<std::string> ChosenDatabases(bool all, const std::vector<std::string>& listed,
                                         const std::vector<std::string>& include,
                                         const std::vector<std::string>& exclude) {
  // Included names are not checked against the listing. With all set, a listing of a, b, c and an
  // exclusion of b gives a and c, and excluding an unlisted name changes nothing.
  if (!all) return include;
  std::vector<std::string> out;
  for (const auto& name : listed) {
    if (std::find(exclude.begin(), exclude.end(), name) == exclude.end()) out.push_back(name);
  }
  return out;
}

job::CommandCompletion DatabaseStepError(job::JobInProgress& jip, std::string_view message) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  return jip.TaskError(cc, message);
}

job::CommandCompletion RunDatabaseDumps(const lib::context::Context& ctx, job::JobInProgress& jip,
                                        job::CommandCompletion cc,
                                        const engine1::archiver::multiStreamParams::MultiStreamParams& req,
                                        const backupParameters& p) {
  // Checked before the engine starts, so an empty choice ends as an error and not as an empty
  // snapshot.
  if (req.Commands.empty()) return jip.TaskError(cc, sz::Tr("No database items were selected for backup."));
  auto text = req.SaveAs();
  if (!text) return jip.TaskError(cc, text.error().Text());
  cc.Update(job::Message2_torvik_into_stdin(ctx, jip, sz::Tr("backup engine"), *text, p.RepoEnv,
                                            {"engine", "backup", "--save-stdin-multi", "-c", p.SourceID}));
  return cc;
}

}  // namespace quarnc::tasks::backup
