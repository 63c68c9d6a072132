// The "key" verb: lists, adds and removes the key files of a Storage Vault, or replaces
// the key that opened it. Each key file holds the same master key under a password of
// its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/json/record.h"

namespace engine1_cmd::tasks::key {

// One entry of "key list".
struct keyDisplayInfo {
  bool IsCurrent = false;
  std::string ID;
  std::string Username;
  std::string Hostname;
  std::string CreateTime;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("IsCurrent", &keyDisplayInfo::IsCurrent), Member("ID", &keyDisplayInfo::ID),
                   Member("Username", &keyDisplayInfo::Username), Member("Hostname", &keyDisplayInfo::Hostname),
                   Member("CreateTime", &keyDisplayInfo::CreateTime));
  }
};

class CmdKey final : public commandInterface {
 public:
  explicit CmdKey(config::GlobalOptions* global) : global(global) {}
  // "list", "add", "rm ID" or "passwd". The new password of "add" and "passwd" is one
  // line of standard input (never a command-line word), read before the vault is opened.
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  std::string newPassword;
  // The password line; standard input unless a test replaces it.
  std::function<std::string()> readPassword;
};

}  // namespace engine1_cmd::tasks::key
