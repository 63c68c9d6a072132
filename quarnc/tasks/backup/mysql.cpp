/*
 * Checks the item's settings once and then derives one mysqldump command per chosen database from
 * them. parseMysqlEngineProps gathers the login, port, isolation flag and extra words into
 * FixedArgs, and Command adds what depends on the database. The server is asked for its databases
 * only when all of them are wanted. An error in the settings or the listing ends the step before a
 * command is built.
 */
#include "quarnc/tasks/backup/mysql.h"

#include <charconv>

#include "lib/fmt/sprintf.h"
#include "quarnc/process/mysqlprocess/mysqlprocess.h"
#include "quarnc/process/programsearch/programsearch.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/databases.h"
#include "quarnc/tasks/mysqlbrowse/mysqlbrowse.h"

namespace quarnc::tasks::backup {

namespace {

// Null tells a missing key from an empty value, a difference ISOLATION_MODE depends on. The
// pointer refers into props and is good only as long as that entry exists.
const std::string* Find(const PropertyMap& props, const char* key) {
  auto it = props.find(key);
  return it == props.end() ? nullptr : &it->second;
}

std::string Get(const PropertyMap& props, const char* key) {
  const std::string* v = Find(props, key);
  return v ? *v : std::string();
}

// A decimal integer with an optional sign, the whole text.
std::optional<int64_t> Integer(std::string_view s) {
  // from_chars accepts a leading '-' but no '+', so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end check refuses trailing text: "33o6" parses as 33 and stops at the 'o'. Overflow is
  // reported through ec, and a leading blank fails because from_chars skips none.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

engine1::archiver::multiStreamParams::StreamParam mysqlEngineProps::Command(const std::string& d) const {
  engine1::archiver::multiStreamParams::StreamParam sp;
  sp.BinName = Mysqldump;
  std::vector<std::string> args = FixedArgs;
  // "--" ends the options: a database named like an option ("-rpwned.sql") would
  // otherwise tell mysqldump where to write.
  args.insert(args.end(), {"--databases", "--", d});
  sp.Args = std::move(args);
  // mysqldump reads the password from MYSQL_PWD, which keeps it out of the argument list.
  sp.Env = std::map<std::string, std::string>{{"MYSQL_PWD", Password}};
  sp.InheritEnv = true;
  sp.SaveAsName = d + ".sql";
  return sp;
}

lib::Result<mysqlEngineProps> parseMysqlEngineProps(const PropertyMap& props) {
  mysqlEngineProps s;
  s.Username = Get(props, "USERNAME");
  s.Password = Get(props, "PASSWORD");
  s.Host = Get(props, "HOST");
  s.Port = Get(props, "PORT");
  // The default is filled in before parsing, so an empty PORT is no error. The text later goes to
  // "-P", the number to the database listing.
  if (s.Port.empty()) s.Port = "3306";
  auto port = Integer(s.Port);
  if (!port) return lib::Fail(lib::errors::New(lib::fmt::Sprintf(sz::Tr("Invalid port '%s'"), s.Port)));
  s.PortNumber = *port;

  s.Mysqldump = Get(props, "MYSQLDUMP");
  if (s.Mysqldump.empty()) {
    auto found = process::mysqlprocess::GetMysqldumpBinary();
    if (!found) {
      return lib::Fail(
          lib::errors::New(lib::fmt::Sprintf(sz::Tr("Couldn't find mysqldump binary (%s)"), found.error().Text())));
    }
    s.Mysqldump = *found;
  }
  // Covers a path from the settings as well as one that was found.
  if (lib::Error e = process::programsearch::CheckExists(s.Mysqldump)) {
    return lib::Fail(lib::errors::New(lib::fmt::Sprintf(sz::Tr("Couldn't find mysqldump binary (%s)"), e.Text())));
  }

  std::string isolation;
  const std::string* mode = Find(props, "ISOLATION_MODE");
  // A missing key means "ST", but an empty value or "st" matches nothing and ends in the error.
  if (!mode || *mode == "ST") isolation = "--single-transaction";
  else if (*mode == "FL") isolation = "--lock-tables";
  else if (*mode == "UNSAFE") isolation = "--lock-tables=false";
  else return lib::Fail(lib::errors::New(sz::Tr("Unknown MySQL isolation mode")));

  // EXTRA_PARAMS follows these options, so a repeated option there overrides the earlier one. It
  // also stays ahead of "--databases", which Command appends.
  s.FixedArgs = {"-u", s.Username, "-h", s.Host, "-P", s.Port, "--opt", "--hex-blob", "--routines", "--events", isolation};
  if (const std::string* extra = Find(props, "EXTRA_PARAMS")) {
    // Runs of blanks give no empty arguments, which mysqldump would read as names.
    size_t start = 0;
    // Splits at blanks only, so quotes group nothing. " a  b " gives "a" and "b"; the last round
    // starts at the text's size, where substr still yields an empty piece.
    while (start <= extra->size()) {
      size_t blank = extra->find(' ', start);
      std::string piece = extra->substr(start, blank == std::string::npos ? std::string::npos : blank - start);
      if (!piece.empty()) s.FixedArgs.push_back(std::move(piece));
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
  }
  s.AllDatabases = Find(props, "ALL_DATABASES") != nullptr;
  s.Include = ValuesWithPrefix(props, "DATABASE");
  s.Exclude = ValuesWithPrefix(props, "EXCEPT-DATABASE");
  return s;
}

job::CommandCompletion runBackupset_mysqlType_call(const lib::context::Context& ctx, const config::CommandLineArguments&,
                                                   job::JobInProgress& jip, const backupParameters& p) {
  auto s = parseMysqlEngineProps(p.EngineProps);
  if (!s) return DatabaseStepError(jip, s.error().Text());
  std::vector<std::string> listed;
  if (s->AllDatabases) {
    auto names = mysqlbrowse::MYSQL_ListDatabases(s->Username, s->Password, s->Host, s->PortNumber);
    if (!names) return DatabaseStepError(jip, names.error().Text());
    listed = std::move(*names);
  }
  engine1::archiver::multiStreamParams::MultiStreamParams req;
  for (const auto& d : ChosenDatabases(s->AllDatabases, listed, s->Include, s->Exclude)) {
    req.Commands.push_back(s->Command(d));
  }
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  return RunDatabaseDumps(ctx, jip, cc, req, p);
}

}  // namespace quarnc::tasks::backup
