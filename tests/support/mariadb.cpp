/*
 * Runs mariadbd as a child process on data of its own. Start has Template install the system
 * tables if needed, copies them into the object's temporary folder, launches the server through
 * StartListening and creates the test login before it hands the object out. Sql and Query run the
 * command-line client through Shell against the server's socket, so they need a running server.
 */
#include "tests/support/mariadb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/loopback.h"

namespace tests::support {

namespace {

// Small log and buffer pool: the servers of the tests hold little data, and several
// test processes run at once.
constexpr const char* kSizes = "--innodb-log-file-size=4M --innodb-buffer-pool-size=16M";

// Inside single quotes the shell takes every character literally; a quote in the text closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// True only for a normal exit with status 0. The appended redirection puts the error output of the
// last command in cmd into out, where callers find the reason for a failure.
bool Shell(const std::string& cmd, std::string* out = nullptr) {
  std::FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int st = pclose(p);
  if (out) *out = text;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// mariadbd refuses to run as root unless it is told so by this flag.
std::string UserFlag() { return geteuid() == 0 ? " --user=root" : ""; }

// The installed data folder, made once per build folder (or per machine without one).
bool Template(std::string& path, std::string& whyNot) {
  const char* bin = std::getenv("QUARN_TEST_BIN_DIR");
  std::string base = bin && *bin ? std::string(bin) : std::string("/tmp");
  // The user id in the name keeps the templates of different users apart.
  path = base + "/mariadb-template-" + std::to_string(geteuid());
  std::string lock = path + ".lock";
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    whyNot = "cannot open " + lock;
    return false;
  }
  // Held until fd is closed: a second process waits here during an installation, then finds the
  // finished folder and skips its own.
  flock(fd, LOCK_EX);
  struct stat st;
  bool ok = true;
  if (::stat((path + "/data/mysql").c_str(), &st) != 0) {
    std::string out;
    Shell("rm -rf " + Quote(path));
    // The installation goes into data.new and is renamed only after it succeeded, so one that was
    // cut short never passes the check above and the next caller starts afresh.
    ok = Shell("mkdir -p " + Quote(path) + " && mariadb-install-db --no-defaults --datadir=" + Quote(path + "/data.new") +
                   " --auth-root-authentication-method=normal --skip-test-db " + kSizes + UserFlag(),
               &out) &&
         Shell("mv " + Quote(path + "/data.new") + " " + Quote(path + "/data"));
    if (!ok) whyNot = "mariadb-install-db failed: " + out;
  }
  ::close(fd);
  return ok;
}

}  // namespace

MariaDB* MariaDB::Shared(std::string& whyNot) {
  static std::string why;
  // Start runs once per process even when it fails; later callers get the same null and the reason
  // kept in why.
  static std::unique_ptr<MariaDB> server = Start(why);
  whyNot = why;
  return server.get();
}

std::unique_ptr<MariaDB> MariaDB::Start(std::string& whyNot) {
  if (access("/usr/sbin/mariadbd", X_OK) != 0 || access("/usr/bin/mariadb-install-db", X_OK) != 0) {
    whyNot = "MariaDB is not installed (scripts/install.sh installs mariadb-server-core)";
    return nullptr;
  }
  std::string tmpl;
  if (!Template(tmpl, whyNot)) return nullptr;
  std::unique_ptr<MariaDB> s(new MariaDB);
  const std::string& d = s->dir_.Path();
  std::string out;
  if (!Shell("cp -a " + Quote(tmpl + "/data") + " " + Quote(d + "/data"), &out)) {
    whyNot = "copying the data folder failed: " + out;
    return nullptr;
  }
  s->socket_ = d + "/sock";
  // Its temporary tables go into its own folder, not the machine's /tmp that every other
  // test of a parallel run creates and removes files in.
  std::filesystem::create_directories(d + "/tmp");
  ::chmod((d + "/tmp").c_str(), 01777);
  const auto up = StartListening(
      "mariadbd",
      [&](int port) {
        // With exec the shell becomes mariadbd, so the pid from fork is the server's own, the one
        // that is polled, signalled and waited for.
        std::string cmd = "exec /usr/sbin/mariadbd --no-defaults" + UserFlag() + " --datadir=" + Quote(d + "/data") +
                          " --tmpdir=" + Quote(d + "/tmp") + " --socket=" + Quote(s->socket_) +
                          " --bind-address=127.0.0.1 --port=" + std::to_string(port) + " --pid-file=" +
                          Quote(d + "/pid") + " " + kSizes + " --log-error=" + Quote(d + "/error.log");
        pid_t pid = fork();
        if (pid == 0) {
          int null = ::open("/dev/null", O_RDWR);
          dup2(null, 0);
          dup2(null, 1);
          dup2(null, 2);
          execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
          // Reached only when execl fails; _exit skips the exit handlers and stdio buffers
          // inherited from the test process.
          _exit(127);
        }
        return pid;
      },
      whyNot,
      [&] {
        std::ifstream log(d + "/error.log");
        std::stringstream ss;
        ss << log.rdbuf();
        return ss.str();
      });
  if (up.Pid < 0) return nullptr;
  // Set before the login is created, so that the early return below stops the server through the
  // destructor.
  s->pid_ = up.Pid;
  s->port_ = up.Port;
  std::string err;
  if (!s->Sql(std::string("CREATE USER '") + kUser + "'@'%' IDENTIFIED BY '" + kPassword + "'; GRANT ALL ON *.* TO '" +
                  kUser + "'@'%';",
              &err)) {
    whyNot = "creating the test login failed: " + err;
    return nullptr;
  }
  return s;
}

MariaDB::~MariaDB() {
  if (pid_ > 0) {
    // Members are destroyed after this body, so the server has ended before dir_ goes.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool MariaDB::Sql(const std::string& sql, std::string* err) const {
  std::string out;
  // As an argument to '%s' the SQL keeps its percent signs and backslashes, and the client may
  // read several statements from its input.
  bool ok = Shell("printf '%s' " + Quote(sql) + " | mariadb --no-defaults -uroot -S " + Quote(socket_), &out);
  if (err) *err = out;
  return ok;
}

std::string MariaDB::Query(const std::string& sql) const {
  std::string out;
  // The result of Shell is not passed on: when the query fails, the returned text is the client's
  // error message.
  Shell("mariadb --no-defaults -uroot -N -B -S " + Quote(socket_) + " -e " + Quote(sql), &out);
  return out;
}

}  // namespace tests::support
