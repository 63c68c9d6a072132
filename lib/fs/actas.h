// Writing as another local account: the file-system identity (user, group and groups
// that the system checks file access against, and that new entries are owned by) of
// the calling thread alone. A service that runs as root and writes into a folder of an
// account does so as that account, so that whatever the account changes meanwhile (a
// folder swapped for a link) leads the writes nowhere the account could not write
// itself, and what is written is the account's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::fs {

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups, the primary one among them
};

// The account of user ID uid as the system knows it (its primary group and groups);
// one without an entry is taken with the group gid alone.
Account AccountOf(uid_t uid, gid_t gid);

// Whether the calling thread acts as an account other than the process's own.
bool ActingAsAccount();

// From now on the calling thread's file accesses are checked as the account's and what
// it makes is the account's (none: as the process's own again); no other thread
// changes. Meant for tasks that do nothing else until they end: the account must
// outlive the thread's use of it. Only a process running as root can take on an
// account; on a failure the thread acts as it did.
Error ActAsFromNowOn(const Account* account);

// For the scope, the calling thread acts as the process itself again (to read what
// only the process may read, a vault's files for one, in the middle of a scope of
// ActAs).
class ActAsProcess {
 public:
  ActAsProcess();
  ~ActAsProcess();
  ActAsProcess(const ActAsProcess&) = delete;
  ActAsProcess& operator=(const ActAsProcess&) = delete;

 private:
  const Account* previous_ = nullptr;
};

}  // namespace lib::fs
