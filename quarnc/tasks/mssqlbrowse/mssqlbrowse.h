// SQL Server on this computer: the installed instances (from the registry) and the
// databases of an instance, listed by the companion program "dunmire.exe", for SQL
// Server items that select every database and for the action "mssqlbrowse".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::mssqlbrowse {

using lib::Error;
using lib::Result;
using lib::context::Context;

// The companion program, started by this name from the installation folder.
inline constexpr const char* kCompanionProgram = "dunmire.exe";

// The instance names of both registry views, once each, in ascending byte order; none
// (and no error) without SQL Server.
Result<std::vector<std::string>> Instances();

// The companion program's arguments of a listing.
std::vector<std::string> ListArguments(const std::string& instance, const std::string& authMode,
                                       const std::string& username);

// The databases of the instance (tempdb left out by the companion program). A failure
// carries the program's standard-error lines ahead of the run's error.
Result<std::vector<std::string>> MSSQL_ListDatabases(const Context& ctx, const std::string& instance,
                                                     const std::string& authMode, const std::string& username,
                                                     const std::string& password);

// "mssqlbrowse": the instance in -TargetHostname, the mode in -ExtraData, the user in
// -Username with the password line; one JSON object on out, or the "ERROR:" line.
Error PrintMSSQLBrowseTo(const Context& ctx, const config::CommandLineArguments& args, std::FILE* out);
Error PrintMSSQLBrowse(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::mssqlbrowse
