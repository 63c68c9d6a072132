/*
 * Decides whether the process may read files for backup and remembers a success in one atomic
 * flag. The public call passes the process token to the variant that takes any token, and that
 * variant alone sets the flag after a grant.
 */
#include "lib/sebackup/sebackup.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "lib/winerror/winerror.h"

namespace lib::sebackup {
namespace {

std::atomic<bool> g_enabled{false};

class LinuxToken final : public Token {
 public:
  Error EnablePrivilege(std::string_view name) override {
    if (name != "SeBackupPrivilege") return winerror::Errno(winerror::kNotAllAssigned);
    if (geteuid() == 0) return nullptr;
    __user_cap_header_struct hdr{};
    // Version 3 of the capability interface fills two 32-bit words, hence the array of two; a pid
    // of 0 means the calling thread.
    hdr.version = _LINUX_CAPABILITY_VERSION_3;
    hdr.pid = 0;
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &hdr, data) != 0) return errors::FromErrno(errno);
    // Capabilities 0 to 31 are in the first word, CAP_DAC_READ_SEARCH among them.
    if (data[0].effective & (1u << CAP_DAC_READ_SEARCH)) return nullptr;
    return winerror::Errno(winerror::kNotAllAssigned);
  }
};

}  // namespace

Token& ProcessToken() {
  static LinuxToken t;
  return t;
}

Error EnableSEBackupPrivilege() { return EnableSEBackupPrivilegeWith(ProcessToken()); }

Error EnableSEBackupPrivilegeWith(Token& token) {
  // A refusal returns before the store and leaves an earlier success in place.
  if (Error err = token.EnablePrivilege("SeBackupPrivilege")) return err;
  g_enabled.store(true);
  return nullptr;
}

bool Enabled() { return g_enabled.load(); }
void SetEnabledForTesting(bool on) { g_enabled.store(on); }

}  // namespace lib::sebackup
