/*
 * Parses the item's properties, builds one companion program command per database and passes them
 * as one batch to RunDatabaseDumps. The numeric backup mode drives each command: it selects the
 * flag, the file extension and the display name. GetCmdArgs may replace the mode for a single
 * database, so the step collects the final modes for its log line. The elevation check uses the
 * same parser, so both see the same login defaults.
 */
#include "quarnc/tasks/backup/mssql.h"

#include <cstdlib>
#include <map>
#include <set>

#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/databases.h"
#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"

namespace quarnc::tasks::backup {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A null result marks a mode outside 1 to 5, which GetCmdArgs turns into its error.
const char* ModeFlag(int mode) {
  switch (mode) {
    case 1: return "--full";
    case 2: return "--base";
    case 3: return "--differential";
    case 4: return "--log-trunc";
    case 5: return "--log-notrunc";
    default: return nullptr;
  }
}

}  // namespace

std::string mssqlBackupMode::String() const {
  switch (value) {
    case 1: return sz::Tr("Full (copy only)");
    case 2: return sz::Tr("Full (base image)");
    case 3: return sz::Tr("Differential increment");
    case 4: return sz::Tr("Log (truncating)");
    case 5: return sz::Tr("Log (no truncation)");
    default: return lib::fmt::Sprintf("Unknown (%d)", value);
  }
}

std::string mssqlBackupMode::Extension() const {
  switch (value) {
    case 3: return "ibk";
    case 4:
    case 5: return "log";
    default: return "bak";
  }
}

mssqlEngineProps parseMssqlEngineProps(const PropertyMap& props) {
  mssqlEngineProps s;
  // The default instance's name in any case, such as "MsSqlServer", leaves Instance empty, and
  // GetCmdArgs then passes no "--instance".
  if (auto it = props.find("INSTANCE"); it != props.end() && Lower(it->second) != "mssqlserver") {
    s.Instance = it->second;
  }
  // Without a USERNAME key, PASSWORD and AUTHMODE are not read at all and Windows authentication
  // is used.
  if (auto it = props.find("USERNAME"); it != props.end()) {
    s.Username = it->second;
    if (auto pw = props.find("PASSWORD"); pw != props.end()) s.Password = pw->second;
    auto mode = props.find("AUTHMODE");
    // The comparison is exact: "Windows" with a capital gives "native".
    s.AuthMode = mode != props.end() && mode->second == "windows" ? "windows" : "native";
  } else {
    s.AuthMode = "windows";
  }
  // Only the presence of a key counts, and the first match in this order wins: LOGTRUNC together
  // with DIFFERENTIAL gives 3. No key at all gives the copy-only full backup.
  s.BackupMode.value = props.contains("DIFFERENTIAL") ? 3
                       : props.contains("DIFFBASE")   ? 2
                       : props.contains("LOGTRUNC")   ? 4
                       : props.contains("LOGNOTRUNC") ? 5
                                                      : 1;
  s.AllDatabases = props.contains("ALL_DATABASES");
  for (const auto& [k, v] : props) {
    // Keys match by their beginning, so "DATABASEX" is included too, while "ALL_DATABASES" fits
    // neither prefix.
    if (k.starts_with("EXCEPT-DATABASE")) s.Exclude.push_back(v);
    else if (k.starts_with("DATABASE")) s.Include.push_back(v);
  }
  return s;
}

lib::Result<cmdArgsResult> mssqlEngineProps::GetCmdArgs(const std::string& d) const {
  cmdArgsResult r;
  std::vector<std::string> args;
  if (!Instance.empty()) args.insert(args.end(), {"--instance", Instance});
  if (!Username.empty()) args.insert(args.end(), {"--username", Username});
  args.insert(args.end(), {"--authmode", AuthMode, "--database", d});
  r.finalMode = BackupMode;
  // SQL Server keeps no differential or log backups of master.
  if (d == "master" && (BackupMode.value >= 3 && BackupMode.value <= 5)) {
    // Only finalMode changes; BackupMode keeps the requested mode for the warning and for the
    // other databases. With mode 4, master gets "--full" and is stored as master.bak.
    r.finalMode.value = 1;
    r.warnings = lib::fmt::Sprintf(sz::Tr("The '%s' database does not support %s backups, taking a full backup instead"),
                                   "master", BackupMode.String());
  }
  const char* flag = ModeFlag(r.finalMode.value);
  // Checked after the fallback for master, which covers just modes 3 to 5, so a mode such as 0
  // fails for every database.
  if (!flag) return lib::Fail(lib::errors::New("Invalid backup mode"));
  args.push_back(flag);
  r.msp.BinName = mssqlbrowse::kCompanionProgram;
  r.msp.Args = std::move(args);
  r.msp.InheritEnv = true;
  // The engine keeps every "QUARN" setting from the programs it runs, but this one is
  // the platform's stand-in for SQL Server itself, which the companion must still see.
  if (const char* server = std::getenv("QUARN_SQLSERVER_FILE"); server && *server) {
    r.msp.Env = std::map<std::string, std::string>{{"QUARN_SQLSERVER_FILE", server}};
  }
  // The password goes through standard input because command lines can be seen by other processes.
  // The newline ends it, so a login with an empty password still sends "\n", and no login sends
  // nothing.
  if (!Username.empty()) r.msp.StdinContent = Password + "\n";
  r.msp.SaveAsName = d + "." + r.finalMode.Extension();
  return r;
}

job::CommandCompletion runBackupset_mssqlType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                const config::CommandLineArguments&, job::JobInProgress& jip,
                                                                const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  mssqlEngineProps s = parseMssqlEngineProps(p.EngineProps);
  std::vector<std::string> listed;
  if (s.AllDatabases) {
    auto names = mssqlbrowse::MSSQL_ListDatabases(ctx, s.Instance, s.AuthMode, s.Username, s.Password);
    if (!names) return jip.TaskError(cc, names.error().Text());
    listed = std::move(*names);
  }
  engine1::archiver::multiStreamParams::MultiStreamParams req;
  // A set, so each mode is named once, in numeric order: log-truncating backups of Sales and
  // master give "Full (copy only) / Log (truncating)".
  std::set<mssqlBackupMode> modes;
  for (const auto& d : ChosenDatabases(s.AllDatabases, listed, s.Include, s.Exclude)) {
    auto cmd = s.GetCmdArgs(d);
    // Commands are only collected in this loop, so one error ends the step before any database is
    // backed up.
    if (!cmd) return jip.TaskError(cc, cmd.error().Text());
    if (!cmd->warnings.empty()) jip.LogInfo(cmd->warnings);
    modes.insert(cmd->finalMode);
    req.Commands.push_back(std::move(cmd->msp));
  }
  // With nothing chosen the mode line is left out, but the empty request still goes to
  // RunDatabaseDumps.
  if (!req.Commands.empty()) {
    std::string names;
    for (const auto& m : modes) names += (names.empty() ? "" : " / ") + m.String();
    jip.LogInfoF(sz::Tr("Backing up %d database(s) in '%s' mode..."), req.Commands.size(), names);
  }
  return RunDatabaseDumps(ctx, jip, cc, req, p);
}

bool mssqlTypeRunsElevated(const PropertyMap& props) {
  mssqlEngineProps s = parseMssqlEngineProps(props);
  // The account name is compared without regard to case, but AuthMode must be "windows", which the
  // parser sets for a named user only when AUTHMODE says so.
  return !(s.AuthMode == "windows" && Lower(s.Username) == "nt service\\ordwyn.delegate" && s.Password.empty());
}

}  // namespace quarnc::tasks::backup
