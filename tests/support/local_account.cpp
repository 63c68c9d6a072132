#include "tests/support/local_account.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tests::support {

namespace {

std::optional<LocalAccount> Lookup(const std::string& name) {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwnam_r(name.c_str(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return std::nullopt;
  LocalAccount a{name, found->pw_uid, found->pw_gid, {}};
  int n = 64;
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

std::optional<LocalAccount> TestAccountInGroup(const std::string& group, std::string& why) {
  return Ensure("quarn-test-admin", group, why);
}

}  // namespace tests::support
