// The "init" verb: creates a new repository in an empty Storage Vault (its folders, its
// configuration and the first key file under the vault's key text).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine1/backend.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"

namespace engine1_cmd::tasks::create {

// "The Storage Vault is already initialized" of the repository core.
const lib::Error& ErrAlreadyInitialized();

// Creates the configuration and the master key of a new repository over the opened
// backend, with index stores from the factory; gives the new repository's ID. A vault
// that already has a configuration fails with ErrAlreadyInitialized(). It closes the
// repository, and with it the backend, on every way out.
using RepositoryInitializer = std::function<lib::Result<std::string>(
    const lib::context::Context& ctx, std::shared_ptr<engine1::Backend> be,
    std::shared_ptr<engine1::index::IndexFactory> indexes, std::string_view password)>;

// The repository core's initialisation: a repository over the backend, Init, Close.
lib::Result<std::string> InitRepository(const lib::context::Context& ctx, std::shared_ptr<engine1::Backend> be,
                                        std::shared_ptr<engine1::index::IndexFactory> indexes,
                                        std::string_view password);

// Replaces the process's initializer (tests); null restores InitRepository.
void SetRepositoryInitializer(RepositoryInitializer init);

class CmdInit final : public commandInterface {
 public:
  explicit CmdInit(config::GlobalOptions* global) : global(global) {}
  // Arguments are ignored.
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  // Where the verb's lines go (standard output by default).
  std::function<void(const std::string&)> out;

  config::GlobalOptions* global;
};

}  // namespace engine1_cmd::tasks::create
