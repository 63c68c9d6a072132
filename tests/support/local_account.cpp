/*
 * Makes local accounts for tests that must act as another user, and finds them a torvik program
 * they can run. Ensure creates an account or group when it is missing, which needs root, and
 * returns its ids from Lookup. Checks are made in a forked child that turns into the account with
 * Become, so the test process keeps its own rights. TorvikFolderFor uses such a check to choose
 * between the build folder and a folder under /tmp, which later calls reuse and which is removed
 * at exit.
 */
#include "tests/support/local_account.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "tests/support/torvik_run.h"

namespace tests::support {

namespace {

std::optional<LocalAccount> Lookup(const std::string& name) {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwnam_r(name.c_str(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return std::nullopt;
  LocalAccount a{name, found->pw_uid, found->pw_gid, {}};
  int n = 64;
  // Room for 64 at first; when there are more, getgrouplist fails and sets n to the number needed.
  // After success n is the real count, so 3 groups shrink the vector to 3.
  std::vector<gid_t> groups(static_cast<size_t>(n));
  while (::getgrouplist(name.c_str(), found->pw_gid, groups.data(), &n) < 0) groups.resize(static_cast<size_t>(n));
  groups.resize(static_cast<size_t>(n));
  a.groups = std::move(groups);
  return a;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Makes the account (and group) once, whichever test asks first: parallel test
// processes take turns on one lock.
std::optional<LocalAccount> Ensure(const std::string& name, const std::string& group, std::string& why) {
  if (::geteuid() != 0) {
    why = "this test needs root, to act as another local account";
    return std::nullopt;
  }
  int lock = ::open("/tmp/quarn-test-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  // Each step is tried only if those before it worked. What exists already is not made again, and
  // -a keeps the account's other groups. why has to come in empty, as text in it counts as a
  // failure.
  if (!group.empty() && !::getgrnam(group.c_str()) && !Run("groupadd '" + group + "'")) {
    why = "could not make the group " + group;
  } else if (!Lookup(name) && !Run("useradd --no-create-home --shell /usr/sbin/nologin '" + name + "'")) {
    why = "could not make the account " + name + " with useradd";
  } else if (!group.empty() && !Run("usermod -a -G '" + group + "' '" + name + "'")) {
    why = "could not add " + name + " to the group " + group;
  }
  if (lock >= 0) ::close(lock);
  if (!why.empty()) return std::nullopt;
  auto a = Lookup(name);
  if (!a) why = "the account " + name + " is not there after useradd";
  return a;
}

}  // namespace

bool LocalAccount::Become() const {
  // The user id goes last: once root is given up, the groups and the group id can no longer be
  // set.
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

bool LocalAccount::CanRun(const std::string& path, std::string& why) const {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(Become() && ::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    why = "the account " + name + " cannot run " + path + " (a folder on the way is closed to it)";
    return false;
  }
  return true;
}

std::optional<LocalAccount> TestAccount(std::string& why) { return Ensure("quarn-test", "", why); }

std::optional<LocalAccount> OtherTestAccount(int n, std::string& why) {
  return Ensure("quarn-test-" + std::to_string(n), "", why);
}

std::optional<LocalAccount> TestAccountInGroup(const std::string& group, std::string& why) {
  return Ensure("quarn-test-admin", group, why);
}

namespace {

// Whether the account may enter the folder and run the program in it.
bool CanRun(const LocalAccount& account, const std::string& folder) {
  const std::string program = folder + "/torvik";
  pid_t pid = ::fork();
  if (pid < 0) return false;
  // _exit ends the child without the exit handlers it inherited, of which RemoveReachableCopy
  // would delete the folder the parent still uses.
  if (pid == 0) {
    bool ok = account.Become() && ::access(folder.c_str(), X_OK) == 0 && ::access(program.c_str(), X_OK) == 0 &&
              ::access((folder + "/vendor").c_str(), R_OK | X_OK) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string reachableCopy;

void RemoveReachableCopy() {
  std::error_code ec;
  if (!reachableCopy.empty()) std::filesystem::remove_all(reachableCopy, ec);
}

}  // namespace

std::optional<std::string> TorvikFolderFor(const LocalAccount& account, std::string& why) {
  namespace fs = std::filesystem;
  const std::string built = BuildDir() + "/torvik";
  if (CanRun(account, built)) return built;
  static std::mutex mu;
  std::lock_guard l(mu);
  if (reachableCopy.empty()) {
    std::string tmpl = "/tmp/quarn-torvik-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      why = "the account " + account.name + " cannot reach " + built + ", and no folder could be made for it: " +
            std::strerror(errno);
      return std::nullopt;
    }
    const std::string dir = tmpl;
    std::error_code ec;
    // mkdtemp makes the folder for its owner alone, and the account must be able to enter it.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec, ec);
    // A second name for the same file, without copying it. It fails when /tmp is on another file
    // system.
    if (::link((built + "/torvik").c_str(), (dir + "/torvik").c_str()) != 0) {
      why = "the account " + account.name + " cannot reach " + built + " (a folder above it is closed to it), and " +
            "the program cannot be linked into " + dir + ": " + std::strerror(errno);
      fs::remove_all(dir, ec);
      return std::nullopt;
    }
    fs::copy(built + "/vendor", dir + "/vendor", fs::copy_options::recursive, ec);
    if (ec) {
      why = "copying " + built + "/vendor for the account " + account.name + ": " + ec.message();
      fs::remove_all(dir, ec);
      return std::nullopt;
    }
    // Set only when both parts are in place, so a failed try leaves it empty and the next call
    // starts afresh.
    reachableCopy = dir;
    std::atexit(RemoveReachableCopy);
  }
  if (!CanRun(account, reachableCopy)) {
    why = "the account " + account.name + " cannot run torvik even from " + reachableCopy;
    return std::nullopt;
  }
  return reachableCopy;
}

}  // namespace tests::support
