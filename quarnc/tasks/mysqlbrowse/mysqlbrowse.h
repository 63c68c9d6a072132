// The databases of a MySQL or MariaDB server, listed over a client connection (the
// MariaDB client library), for MySQL items that select every database and for the
// action "mysqlbrowse", with which the GUI's database browser fills its list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::mysqlbrowse {

using lib::Error;
using lib::Result;
using lib::context::Context;

// One connection attempt over TCP (no default database), then "SHOW DATABASES". The
// names in the server's order, less information_schema and performance_schema.
// allowOldPasswords lets the client answer a server that demands the pre-4.1
// password authentication.
Result<std::vector<std::string>> listDatabases(const std::string& user, const std::string& password,
                                               const std::string& host, int64_t port, bool allowOldPasswords);

// listDatabases, once more with old passwords allowed when the server demanded them.
// Errors: "Couldn't connect to database: …" when no client could be made, "Couldn't
// list databases: …" with the client's error otherwise.
Result<std::vector<std::string>> MYSQL_ListDatabases(const std::string& user, const std::string& password,
                                                     const std::string& host, int64_t port);

// "mysqlbrowse": the databases of -TargetHostname and -TargetPort as -Username with
// the password line, one JSON object on out. A failure is returned with nothing
// written.
Error PrintMySQLBrowseTo(const Context& ctx, const config::CommandLineArguments& args, std::FILE* out);
Error PrintMySQLBrowse(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::mysqlbrowse
