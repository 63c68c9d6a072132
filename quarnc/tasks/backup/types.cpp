/*
 * Maps an engine type name to the step that backs it up and to whether that step runs elevated.
 * One static table feeds both the lookup and the list of names, so the two cannot disagree. A
 * lookup builds a fresh engineType from the matching row and evaluates the row's elevation rule
 * against the item's properties.
 */
#include "quarnc/tasks/backup/types.h"

#include <algorithm>

#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/exchangeedb.h"
#include "quarnc/tasks/backup/file.h"
#include "quarnc/tasks/backup/hyperv.h"
#include "quarnc/tasks/backup/mongodb.h"
#include "quarnc/tasks/backup/mssql.h"
#include "quarnc/tasks/backup/mysql.h"
#include "quarnc/tasks/backup/stdout.h"
#include "quarnc/tasks/backup/systemstate.h"
#include "quarnc/tasks/backup/vsswriter.h"
#include "quarnc/tasks/backup/windisk.h"
#include "quarnc/tasks/backup/windowssystem.h"

namespace quarnc::tasks::backup {

namespace {

// The engine pointer is kept, not copied, so it must outlive the table; the string literals used
// below do.
struct typeRow {
  const char* engine;
  // Null: the step always runs in the job process.
  bool (*elevated)(const PropertyMap&);
  job::CommandCompletion (*exec)(const lib::context::Context&, const config::CommandLineArguments&,
                                 job::JobInProgress&, const backupParameters&);
};

bool Always(const PropertyMap&) { return true; }

// Built on the first call and shared afterwards. The reference stays valid from then on, so
// callers can hold iterators into the table.
const std::vector<typeRow>& Rows() {
  static const std::vector<typeRow> rows = {
      {"engine1/file", nullptr, runBackupset_fileType_call},
      {"engine1/stdout", nullptr, runBackupset_streamType_call},
      {"engine1/mssql", mssqlTypeRunsElevated, runBackupset_mssqlType_callRequiresAdmin},
      {"engine1/mysql", nullptr, runBackupset_mysqlType_call},
      {"engine1/mongodb", nullptr, runBackupset_mongodbType_call},
      {"engine1/exchangeedb", Always, runBackupset_exchangeEDBType_callRequiresAdmin},
      {"engine1/hyperv", nullptr, runBackupset_hypervType_callRequiresAdmin},
      {"engine1/vsswriter", nullptr, runBackupset_VssAwareComponentType_callRequiresAdmin},
      {"engine1/systemstate", nullptr, runBackupset_systemStateType_callRequiresAdmin},
      {"engine1/windowssystem", nullptr, runBackupset_windowsSystemType_callRequiresAdmin},
      {"engine1/windisk", Always, runBackupset_windiskType_call},
  };
  return rows;
}

}  // namespace

lib::Result<engineType> dispatch(std::string_view engine, const PropertyMap& props) {
  const auto& rows = Rows();
  // The match is exact: "engine1/File" or a trailing space finds no row and ends in the error
  // below.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const typeRow& r) { return engine == r.engine; });
  if (it == rows.end()) {
    return std::unexpected(lib::errors::New(sz::Tr("Don't know how to backup this type (did the software version change?)")));
  }
  engineType t;
  // The null test must come before the call. "engine1/file" has no rule and gives false,
  // "engine1/windisk" uses Always and gives true, and "engine1/mssql" depends on props.
  t.ExecElevated = it->elevated != nullptr && it->elevated(props);
  t.Exec = it->exec;
  return t;
}

const std::vector<std::string>& EngineTypeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& r : Rows()) out.emplace_back(r.engine);
    return out;
  }();
  return names;
}

job::CommandCompletion NotAvailableInThisBuild(job::JobInProgress& jip, std::string_view engine) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  return jip.TaskErrorF(cc, sz::Tr("Backing up Protected Items of type '%s' is not available in this build"),
                        std::string(engine));
}

}  // namespace quarnc::tasks::backup
