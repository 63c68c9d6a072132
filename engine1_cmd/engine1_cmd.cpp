#include "engine1_cmd/engine1_cmd.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "engine1/filter/filter.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/help.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/cpupriority/cpupriority.h"
#include "lib/flags/flags.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/nosleep/nosleep.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"

namespace engine1_cmd {

namespace {
// How long a verb whose vault went silent may take to end before the process ends: its
// last steps (releasing its lock) ask the same silent vault, and a job ends within a
// few seconds of its bound, not half a minute after. A lock left behind is its
// computer's to remove.
constexpr auto kSilentGrace = std::chrono::seconds(3);
}  // namespace

std::string SilenceLine(std::chrono::seconds limit) {
  const int64_t secs = limit.count();
  if (secs % 60 != 0) return lib::fmt::Sprintf(quarnc::sz::Tr("The Storage Vault did not answer for %d seconds."), secs);
  if (secs == 60) return quarnc::sz::Tr("The Storage Vault did not answer for 1 minute.");
  return lib::fmt::Sprintf(quarnc::sz::Tr("The Storage Vault did not answer for %d minutes."), secs / 60);
}

lib::Error Engine1_cmd_main(const lib::context::Context& root) {
  auto [ctx, cancel] = lib::context::WithCancel(root);
  struct CancelOnExit {
    lib::context::CancelFunc f;
    ~CancelOnExit() { f(); }
  } cancel_on_exit{cancel};

  // Asking for help runs nothing and needs no vault, so it comes before the settings.
  if (auto help = tasks::HelpRequested(lib::flags::ProcessArgs())) {
    std::fwrite(help->data(), 1, help->size(), stdout);
    std::fflush(stdout);
    return nullptr;
  }

  auto env = config::ReadEnvironment();
  if (!env) return env.error();
  // One set of options for the life of the process.
  config::SetLockIdentity(*env);
  static config::GlobalOptions global;
  global = config::FromEnvironment(*env);

  // Kept awake until the verb's context ends.
  if (lib::Error e = lib::nosleep::PreventSleep(ctx)) {
    std::string line = lib::fmt::Sprintf(quarnc::sz::Tr("Couldn't prevent automatic sleep: %s"), e.Text()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  std::vector<std::string> args = lib::flags::ProcessArgs();
  if (args.size() < 2) return lib::errors::New("Unrecognized action");
  std::vector<std::string> rest(args.begin() + 2, args.end());
  auto created = tasks::Create(args[1], &global, rest);
  if (!created) return created.error();
  tasks::commandInterface& cmd = *created->command;

  const bool line_safe = cmd.SafeForExtraStdoutMessages();

  // A cancel through the pipe (not Ctrl-C) is announced to the parent before the root
  // context is cancelled.
  if (auto terminator = quarnc::terminator::ProcessTerminator()) {
    terminator->RegisterSignalHandler([line_safe] {
      std::string err = quarnc::sz::Tr("Abandoning operation on this Storage Vault...") + "\n";
      std::fwrite(err.data(), 1, err.size(), stderr);
      std::fflush(stderr);
      if (line_safe) {
        namespace control = lib::lineproto::control;
        std::fputs((control::Flag(control::kOperationCancelled) + "\n").c_str(), stdout);
        std::fflush(stdout);
      }
    });
  }

  if (cmd.ShouldReduceCPUPriority()) {
    if (lib::Error e = lib::cpupriority::SetPriority(lib::cpupriority::kLow); e && line_safe) {
      std::printf("%s", (lib::fmt::Sprintf(quarnc::sz::Tr("Couldn't reduce CPU priority: %s"), e.Text()) + "\n").c_str());
      std::fflush(stdout);
    }
  }

  // However each request waits and retries, the verb ends once the vault has not
  // answered for the limit: its context ends with the line that says so, and a verb
  // held in a request that ignores its context is not waited for past a grace.
  const auto limit = lib::vaultwatch::LimitFromEnvironment();
  const lib::Error silent = lib::errors::New(SilenceLine(limit));
  std::atomic<bool> wentSilent{false};
  std::jthread watcher([ctx, limit, silent, cancel, line_safe, &wentSilent] {
    lib::vaultwatch::Watch(ctx, limit, [&] {
      wentSilent = true;
      // Told to the job before anything else: its next steps would only ask the same
      // silent vault and wait out a second bound.
      if (line_safe) {
        namespace control = lib::lineproto::control;
        std::fputs((control::Flag(control::kVaultSilent) + "\n").c_str(), stdout);
        std::fflush(stdout);
      }
      cancel(silent);
      const lib::context::Context bg = lib::context::WithoutCancel(ctx);
      std::thread([bg, silent] {
        lib::context::Sleep(bg, kSilentGrace).Ignore();
        std::string line = silent.Text() + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(nullptr);
        std::_Exit(1);
      }).detach();
    });
  });
  lib::Error result = cmd.Execute(ctx, created->args);
  // A progress line still standing on a terminal stays in view above what follows.
  engine1::filter::EndStatus();
  cancel();
  watcher.join();
  if (wentSilent) result = silent;

  // Whatever the verb left locked is released, even when it failed.
  if (line_safe) {
    config::UnlockAll_BackgroundContext_WithMessage(std::chrono::seconds(30)).Ignore();
  } else {
    config::UnlockAll_BackgroundContext().Ignore();
  }
  return result;
}

}  // namespace engine1_cmd
