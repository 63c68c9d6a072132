#include "lib/fs/actas.h"

#include <grp.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace lib::fs {

namespace {

// The account the calling thread acts as; none for the process's own identity.
thread_local const Account* tCurrent = nullptr;

// The process's own groups, read once before any thread changed its own.
const std::vector<gid_t>& ProcessGroups() {
  static const std::vector<gid_t> groups = [] {
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> g(static_cast<size_t>(std::max(n, 0)));
    if (n > 0 && ::getgroups(n, g.data()) < 0) g.clear();
    return g;
  }();
  return groups;
}

// The system calls themselves: the C library's wrapper of setgroups changes every
// thread of the process, and these change only the calling one. setfsuid answers
// the identity it found, and an ID it cannot take leaves it as it was.
int SetGroups(const std::vector<gid_t>& g) {
  return static_cast<int>(::syscall(SYS_setgroups, g.size(), g.empty() ? nullptr : g.data()));
}
uid_t SetFsuid(uid_t u) { return static_cast<uid_t>(::syscall(SYS_setfsuid, u)); }
gid_t SetFsgid(gid_t g) { return static_cast<gid_t>(::syscall(SYS_setfsgid, g)); }

// Makes the thread act as a (none: the process), verifying each step.
Error Become(const Account* a) {
  const uid_t uid = a ? a->uid : ::geteuid();
  const gid_t gid = a ? a->gid : ::getegid();
  // The user goes last on the way to an account and first on the way back: the
  // groups can only be changed while the thread still has the process's rights.
  if (!a) SetFsuid(uid);
  if (SetGroups(a ? a->groups : ProcessGroups()) != 0) return errors::PathError("setgroups", "", errno);
  SetFsgid(gid);
  if (a) SetFsuid(uid);
  if (SetFsuid(static_cast<uid_t>(-1)) != uid || SetFsgid(static_cast<gid_t>(-1)) != gid) {
    return errors::Errorf("could not act as the account of uid %d", uid);
  }
  return nullptr;
}

}  // namespace

Account AccountOf(uid_t uid, gid_t gid) {
  Account a{uid, gid, {gid}};
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return a;
  a.gid = found->pw_gid;
  int n = 64;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) < 0) {
    groups.resize(static_cast<size_t>(n));
  }
  groups.resize(static_cast<size_t>(n));
  a.groups = std::move(groups);
  return a;
}

bool ActingAsAccount() { return tCurrent != nullptr; }

Error ActAsFromNowOn(const Account* account) {
  if (account == tCurrent) return nullptr;
  (void)ProcessGroups();
  if (account && ::geteuid() != 0) return errors::Errorf("only root can act as the account of uid %d", account->uid);
  if (Error e = Become(account)) {
    Become(tCurrent).Ignore();
    return e;
  }
  tCurrent = account;
  return nullptr;
}

ActAsProcess::ActAsProcess() : previous_(tCurrent) {
  if (!previous_) return;
  Become(nullptr).Ignore();
  tCurrent = nullptr;
}

ActAsProcess::~ActAsProcess() {
  if (!previous_) return;
  Become(previous_).Ignore();
  tCurrent = previous_;
}

}  // namespace lib::fs
