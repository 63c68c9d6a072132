/*
 * Carries out the init command: it opens the backend, makes the folders, checks that a key was
 * given, has an initializer write the configuration and the key, and prints the outcome. The
 * initializer is a process-wide hook, guarded by a mutex, with InitRepository as the default. Once
 * called, it owns the closing of the backend; on failures before that, Execute closes it. A vault
 * found to be initialised already, by the folder step or by the initializer, is also reported with
 * a control line.
 */
#include "engine1_cmd/tasks/create/create.h"

#include <cstdio>
#include <mutex>

#include "engine1/handle.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::create {

namespace control = lib::lineproto::control;

using quarnc::sz::Tr;

namespace {
lib::sync::Mutex g_mu;
RepositoryInitializer g_init GUARDED_BY(g_mu);
}  // namespace

const lib::Error& ErrAlreadyInitialized() { return engine1::repository::ErrAlreadyInitialized(); }

lib::Result<std::string> InitRepository(const lib::context::Context& ctx, std::shared_ptr<engine1::Backend> be,
                                        std::shared_ptr<engine1::index::IndexFactory> indexes,
                                        std::string_view password) {
  engine1::repository::Repository repo(std::move(be), std::move(indexes));
  lib::Error e = repo.Init(ctx, password);
  // The ID is copied before Close, and Close comes before the check of e, so the backend is
  // released whether or not Init worked.
  std::string id = repo.Config().ID;
  repo.Close().Ignore();
  if (e) return Fail(e);
  return id;
}

void SetRepositoryInitializer(RepositoryInitializer init) {
  lib::sync::MutexLock l(g_mu);
  g_init = std::move(init);
}

Error CmdInit::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  auto print = [this](const std::string& line) {
    if (out) {
      out(line);
      return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Flushed at each call, so that a process reading through a pipe sees the line at once.
    std::fflush(stdout);
  };
  if (global->Repo.empty()) return lib::errors::New("Storage Vault not specified");

  auto be = config::OpenBackend(ctx, *global);
  if (!be) return be.error();

  // The folders first; they stay even when a later step fails, and a second run only
  // checks them again.
  if (Error e = (*be)->CreateFromAlreadyOpen(ctx)) {
    if (lib::errors::Is(e, engine1::ErrConfigFileAlreadyExists())) {
      print(control::Flag(control::kInitPerformedAlready) + "\n");
    }
    (*be)->Close().Ignore();
    return lib::errors::Wrap(e, Tr("Failed to initialize Storage Vault"));
  }

  if (global->Password.empty()) {
    (*be)->Close().Ignore();
    return lib::errors::New(Tr("Invalid encryption key specified"));
  }

  RepositoryInitializer init;
  {
    // Copied under the mutex but called outside it, so a long init does not block
    // SetRepositoryInitializer, and a replacement cannot affect a call already running.
    lib::sync::MutexLock l(g_mu);
    init = g_init;
  }
  if (!init) init = InitRepository;
  lib::Result<std::string> id = init(ctx, *be, global->IndexStorageType, global->Password);
  if (!id) {
    if (lib::errors::Is(id.error(), ErrAlreadyInitialized())) {
      print(control::Flag(control::kInitPerformedAlready) + "\n");
    }
    return lib::errors::Wrap(id.error(), Tr("Creating key in Storage Vault failed"));
  }
  print(lib::fmt::Sprintf(Tr("Initialized Storage Vault (%s)"), id->substr(0, 10)) + "\n");
  print(Tr("The Storage Vault has been encrypted for the first time. Data is irrecoverable without the "
           "encryption key.") +
        "\n");
  return nullptr;
}

}  // namespace engine1_cmd::tasks::create
