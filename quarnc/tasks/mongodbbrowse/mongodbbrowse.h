// The databases of a MongoDB server, listed with the MongoDB shell, for MongoDB items
// that select every database and for the action "mongodbbrowse"; and the connection
// arguments that the shell and mongodump share.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/mongodbconnection.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::mongodbbrowse {

using lib::Error;
using lib::Result;
using lib::context::Context;

// The line the listing script prints ahead of the database names.
inline constexpr std::string_view kListMarker = "5DB43415-9AFD-4FF6-B26A-19E47E16A408";

// The settings from their JSON text, with the record's defaults applied.
Result<libquarn::MongoDBConnection> DecodeConnection(std::string_view json);

// "--quiet", the login, the server or replica set, the TLS options. "SSH tunnel not
// yet opened" while UseSSH is still set without a replica set.
Result<std::vector<std::string>> MongoToolArguments(const libquarn::MongoDBConnection& c);

// The text without the shell's timestamp and severity prefixes.
std::string cleanMongoError(std::string_view text);

// With UseSSH: a tunnel to the server through the SSH server, forwarding until ctx
// ends; the settings then name its local end, with no SSH and no replica set.
Error OpenTunnel(const Context& ctx, libquarn::MongoDBConnection& c);

// The shell's output turned into the database names (the listing's steps 5 and 6).
Result<std::vector<std::string>> ParseListOutput(const std::string& out, const std::string& err, const Error& runErr);

// The databases in the shell's order, "admin", "config" and "local" included.
Result<std::vector<std::string>> MONGODB_ListDatabases(const Context& ctx, libquarn::MongoDBConnection c);

// "mongodbbrowse": the settings are the rest of in; one JSON object on out.
Error PrintMONGODBBrowseWith(const Context& ctx, std::FILE* in, std::FILE* out);
Error PrintMONGODBBrowse(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::mongodbbrowse
