/*
 * Builds one mongodump command per chosen database and hands the whole batch to RunDatabaseDumps.
 * The steps depend on their order: the settings are decoded first, the tunnel is opened next, and
 * only then are databases listed and commands made. Failures up to the listing end the step with a
 * task error before a dump is requested, while an unusable database name only drops that database.
 */
#include "quarnc/tasks/backup/mongodb.h"

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "quarnc/process/mongodbprocess/mongodbprocess.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/databases.h"
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"

namespace quarnc::tasks::backup {

namespace mb = mongodbbrowse;

engine1::archiver::multiStreamParams::StreamParam mongodumpCommand(const std::string& mongodump,
                                                                   const std::vector<std::string>& args,
                                                                   const std::string& d) {
  engine1::archiver::multiStreamParams::StreamParam sp;
  sp.BinName = mongodump;
  // Works on a copy because the caller passes the same args for each database. For d = "shop" the
  // command ends in "--db shop" and the stream is stored as shop.bson.
  std::vector<std::string> a = args;
  a.insert(a.end(), {"--db", d});
  sp.Args = std::move(a);
  sp.InheritEnv = true;
  sp.SaveAsName = d + ".bson";
  return sp;
}

job::CommandCompletion runBackupset_mongodbType_call(const lib::context::Context& ctx, const config::CommandLineArguments&,
                                                     job::JobInProgress& jip, const backupParameters& p) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  auto settings = p.EngineProps.find("ALL_SETTINGS");
  auto conn = mb::DecodeConnection(settings == p.EngineProps.end() ? std::string() : settings->second);
  if (!conn) return jip.TaskError(cc, conn.error().Text());
  // The tunnel serves the listing and the engine's dumps until the job ends.
  if (lib::Error e = mb::OpenTunnel(ctx, *conn)) return jip.TaskError(cc, e.Text());
  auto args = mb::MongoToolArguments(*conn);
  if (!args) return jip.TaskError(cc, args.error().Text());
  args->push_back("--archive");
  if (conn->UseReplica) args->insert(args->end(), {"--readPreference", conn->ReadPreference});

  std::string mongodump = conn->MongodumpPath;
  // A path from the settings wins; the search runs only when none is given.
  if (mongodump.empty()) {
    auto found = process::mongodbprocess::GetMongodbdumpBinary();
    if (!found) return jip.TaskErrorF(cc, sz::Tr("Couldn't find mongodump binary (%s)"), found.error().Text());
    mongodump = *found;
  }
  // Only a missing file stops the step here. Other Stat failures, such as denied access, let it go
  // on with the path as it is.
  if (auto st = lib::fs::Stat(mongodump); !st && lib::fs::IsNotExist(st.error())) {
    return jip.TaskErrorF(cc, sz::Tr("Couldn't find mongodump binary (%s)"), st.error().Text());
  }

  bool all = p.EngineProps.contains("ALL_DATABASES");
  std::vector<std::string> listed;
  if (all) {
    auto names = mb::MONGODB_ListDatabases(ctx, *conn);
    if (!names) return jip.TaskError(cc, names.error().Text());
    listed = std::move(*names);
  }
  engine1::archiver::multiStreamParams::MultiStreamParams req;
  for (const auto& d : ChosenDatabases(all, listed, ValuesWithPrefix(p.EngineProps, "DATABASE"),
                                       ValuesWithPrefix(p.EngineProps, "EXCEPT-DATABASE"))) {
    // mongodump would read such a name as an option of its own.
    if (d.starts_with("-")) {
      // Logged with Error severity against cc, which RunDatabaseDumps receives below, so the
      // remaining databases are still dumped.
      jip.LogCC(lib::fmt::Sprintf(sz::Tr("Skipping the database '%s': its name begins with '-'"), d),
                libquarn::Severity::Error, cc);
      continue;
    }
    req.Commands.push_back(mongodumpCommand(mongodump, *args, d));
  }
  return RunDatabaseDumps(ctx, jip, cc, req, p);
}

}  // namespace quarnc::tasks::backup
