/*
 * Lists a MySQL server's databases and hands the names to dbbrowse for printing. PrintMySQLBrowse
 * supplies stdout to PrintMySQLBrowseTo, which asks MYSQL_ListDatabases for the names; that
 * function and listDatabases both do their work through attempt. An attempt shares nothing with
 * the one before it: it makes its own client handle and holds handle and result in unique_ptrs, so
 * an early return releases both.
 */
#include "quarnc/tasks/mysqlbrowse/mysqlbrowse.h"

#include <errmsg.h>
#include <mysql.h>

#include <cstring>
#include <memory>

#include "quarnc/sz/sz.h"
#include "quarnc/tasks/dbbrowse/dbbrowse.h"

namespace quarnc::tasks::mysqlbrowse {

namespace {

struct MysqlCloser {
  void operator()(MYSQL* m) const { mysql_close(m); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};

// Reads the error state out of the handle, so it has to run before another client call on m
// replaces it and while the caller still owns m. A failed connection gets the same "Couldn't list
// databases" text as a failed query.
Error ListError(MYSQL* m, unsigned int* clientError) {
  if (clientError) *clientError = mysql_errno(m);
  return lib::errors::Wrap(lib::errors::New(mysql_error(m)), sz::Tr("Couldn't list databases"));
}

// One attempt; clientError gets the client's error number of a failed connection or
// query.
Result<std::vector<std::string>> attempt(const std::string& user, const std::string& password,
                                         const std::string& host, int64_t port, bool allowOldPasswords,
                                         unsigned int* clientError) {
  std::unique_ptr<MYSQL, MysqlCloser> m(mysql_init(nullptr));
  if (!m) {
    return std::unexpected(lib::errors::Wrap(lib::errors::New("out of memory"), sz::Tr("Couldn't connect to database")));
  }
  // Always TCP to the host and port given, as the dump program connects: never a
  // local socket that "localhost" would otherwise mean, and no option files.
  unsigned int protocol = MYSQL_PROTOCOL_TCP;
  mysql_options(m.get(), MYSQL_OPT_PROTOCOL, &protocol);
  my_bool secure = allowOldPasswords ? 0 : 1;
  // Options only affect a connection made later, so they are set ahead of mysql_real_connect.
  mysql_options(m.get(), MYSQL_SECURE_AUTH, &secure);
  // Checked before the cast to unsigned below, where -1 would turn into 4294967295. This return
  // leaves clientError untouched.
  if (port < 0 || port > 65535) {
    return std::unexpected(
        lib::errors::Wrap(lib::errors::Errorf("invalid port %d", port), sz::Tr("Couldn't connect to database")));
  }
  if (!mysql_real_connect(m.get(), host.c_str(), user.c_str(), password.c_str(), nullptr,
                          static_cast<unsigned int>(port), nullptr, 0)) {
    return std::unexpected(ListError(m.get(), clientError));
  }
  if (mysql_query(m.get(), "SHOW DATABASES") != 0) return std::unexpected(ListError(m.get(), clientError));
  // Declared after m and therefore destroyed before it: the result is freed while its connection
  // is still open.
  std::unique_ptr<MYSQL_RES, ResultFreer> res(mysql_store_result(m.get()));
  if (!res) return std::unexpected(ListError(m.get(), clientError));
  std::vector<std::string> names;
  while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
    // The lengths belong to the row just fetched, so they are used before the next fetch.
    unsigned long* lengths = mysql_fetch_lengths(res.get());
    if (!row[0]) continue;
    std::string name(row[0], lengths ? lengths[0] : std::strlen(row[0]));
    if (name == "information_schema" || name == "performance_schema") continue;
    names.push_back(std::move(name));
  }
  // A null row ends the loop without saying why; a nonzero error number here discards the names
  // gathered so far.
  if (mysql_errno(m.get()) != 0) return std::unexpected(ListError(m.get(), clientError));
  return names;
}

}  // namespace

Result<std::vector<std::string>> listDatabases(const std::string& user, const std::string& password,
                                               const std::string& host, int64_t port, bool allowOldPasswords) {
  return attempt(user, password, host, port, allowOldPasswords, nullptr);
}

Result<std::vector<std::string>> MYSQL_ListDatabases(const std::string& user, const std::string& password,
                                                     const std::string& host, int64_t port) {
  // Stays 0 when the attempt fails before connecting, as with port 70000, so such an error is
  // returned without a second try.
  unsigned int clientError = 0;
  auto names = attempt(user, password, host, port, false, &clientError);
  // The client refuses the pre-4.1 authentication unless told to accept it.
  if (!names && clientError == CR_SECURE_AUTH) return listDatabases(user, password, host, port, true);
  return names;
}

Error PrintMySQLBrowseTo(const Context&, const config::CommandLineArguments& args, std::FILE* out) {
  auto names = MYSQL_ListDatabases(args.Username, args.Password, args.SelectedHostname, args.SelectedPort);
  if (!names) return names.error();
  return dbbrowse::PrintNames(*names, out);
}

Error PrintMySQLBrowse(const Context& ctx, const config::CommandLineArguments& args) {
  return PrintMySQLBrowseTo(ctx, args, stdout);
}

}  // namespace quarnc::tasks::mysqlbrowse
