// Real local accounts for tests that must be seen by the system as someone other than
// root (the suite runs as root). Each is made with useradd when missing and kept: the
// accounts are shared by every test of the machine, and parallel tests may use one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tests::support {

struct LocalAccount {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups

  // Turns the calling process into the account (groups, then group, then user): for a
  // forked child before it runs anything. False when one of the steps failed.
  bool Become() const;
  // Whether the account can run the program file at path (every folder on the way
  // open to it); else false with why, naming the cause.
  bool CanRun(const std::string& path, std::string& why) const;
};

// The plain account "quarn-test", in no group but its own; nullopt with why when it
// cannot be had (not root, no useradd).
std::optional<LocalAccount> TestAccount(std::string& why);
// A further plain account, "quarn-test-" and n, for tests that need several.
std::optional<LocalAccount> OtherTestAccount(int n, std::string& why);
// The account "quarn-test-admin", also a member of group, which is made when missing
// (for example the group named by QUARN_ELEVATOR_GROUP).
std::optional<LocalAccount> TestAccountInGroup(const std::string& group, std::string& why);

// The build's torvik installation folder (its program and vendor folder) as the account
// can run it: the build's own folder when the account reaches it, else a folder of
// this process's own that every account may enter, holding a hard link to the same
// program file (so that whoever checks a peer by its program file sees the build's)
// and a copy of the vendor folder. Made once per process and removed at its exit;
// nullopt with why when neither can be had (a clone under a folder closed to other
// accounts, on a file system apart from the temporary folder's).
std::optional<std::string> TorvikFolderFor(const LocalAccount& account, std::string& why);

}  // namespace tests::support
