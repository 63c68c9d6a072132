#include "quarnc/quarnc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "quarnc/elevator/elevator.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/tasks.h"

namespace quarnc {

namespace {

// The exit code of the invocation forwarded to the elevator, with the arguments after
// the mode word and whether the rest of standard input goes along.
int ForwardToElevator(const std::vector<std::string>& argsAfterMode, bool readStdin) {
  return elevator::RunElevated(argsAfterMode, elevator::StandardIO(readStdin), FrontEndFlagTakesValue);
}

}  // namespace

void DeclareFlags(lib::flags::FlagSet& fs, config::CommandLineArguments& a, FrontEndFlags& own) {
  fs.StringVar(&a.Username, "Username", "", "Username for this account");
  fs.StringVar(&a.ServerURL, "Server", "", "The backup server's URL, with trailing slash");
  fs.BoolVar(&a.RestoreAll, "RestoreAll", false, "Don't read restore targets from stdin (optional)");
  fs.StringVar(&a.SelectedSource, "Source", "", "Source identifier (optional)");
  fs.StringVar(&a.SelectedDestination, "Destination", "", "Destination identifier (optional)");
  fs.StringVar(&a.SelectedBackupRule, "BackupRule", "", "Backup Rule identifier (optional)");
  fs.StringVar(&a.SelectedJob, "Job", "", "Backupjob identifier (optional)");
  fs.StringVar(&a.SelectedSnapshot, "Snapshot", "", "Snapshot identifier (optional)");
  fs.StringVar(&a.SelectedPath, "Path", "", "Local path (optional)");
  fs.StringVar(&a.SelectedProvider, "StorageProvider", "", "Storage provider identifier (optional)");
  fs.StringVar(&a.SelectedHostname, "TargetHostname", "", "Target Hostname (optional)");
  fs.Int64Var(&a.SelectedPort, "TargetPort", 3306, "Target Port (optional)");
  fs.StringVar(&a.SelectedImport, "TargetImport", "", "Target Import (optional)");
  fs.StringVar(&own.ExtraData, "ExtraData", "", "Extra data (optional)");
  fs.StringVar(&a.FriendlyName, "FriendlyName", "", "Friendly name (optional)");
  fs.Int64Var(&a.KnownFileCount, "KnownFileCount", -1, "");
  fs.Int64Var(&a.KnownDirCount, "KnownDirCount", -1, "");
  fs.Int64Var(&a.KnownByteCount, "KnownByteCount", -1, "");
  a.BackupJobAdvancedOptions::FromFlagSet(fs);
  a.RestoreJobAdvancedOptions::FromFlagSet(fs);
  a.SearchOptions::FromFlagSet(fs);
  a.DeleteOptions::FromFlagSet(fs);
  fs.StringVar(&own.Action, "Action", "", "Select task to perform");
  fs.BoolVar(&own.PasswordOnStdin, "PasswordOnStdin", false, "Read password from stdin (optional)");
  fs.BoolVar(&own.ValidateConfig, "ValidateConfig", true, "Validate supplied configuration (optional)");
  fs.BoolVar(&own.EnsureConnectionForValidation, "EnsureConnectionForValidation", true, "");
  fs.BoolVar(&own.Elevate, "Elevate", false, "Pass request to elevator (optional)");
  fs.BoolVar(&own.ElevatorReadStdin, "ElevatorReadStdin", true, "Pass stdin to elevator (optional)");
}

bool FrontEndFlagTakesValue(std::string_view name) {
  static const auto* fs = [] {
    auto* set = new lib::flags::FlagSet("cmd");
    static config::CommandLineArguments record;
    static FrontEndFlags own;
    DeclareFlags(*set, record, own);
    return set;
  }();
  const lib::flags::Flag* f = fs->Lookup(name);
  return f && !f->value->IsBoolFlag();
}

lib::Error Quarnc_cmd_main(const lib::context::Context& root) {
  // One record per invocation, shared by the handler and everything it calls until
  // the process ends.
  static config::CommandLineArguments args;
  FrontEndFlags own;
  lib::flags::FlagSet& fs = lib::flags::CommandLine();
  DeclareFlags(fs, args, own);
  std::vector<std::string> argv = lib::flags::ProcessArgs();
  if (!argv.empty()) argv.erase(argv.begin());
  // The process's set ends the process with exit code 2 on a flag error.
  fs.Parse(argv).Ignore();

  if (own.Elevate) {
    // Nothing else runs here: the elevated copy runs all of it again.
    int code = ForwardToElevator(argv, own.ElevatorReadStdin);
    std::fflush(nullptr);
    std::exit(code);
  }

  if (own.PasswordOnStdin) {
    auto password = stdio::ReadPasswordLine(STDIN_FILENO);
    if (!password) return password.error();
    args.Password = std::move(*password);
  }

  args.ReadExtraData(own.Action, own.ExtraData);
  args.LoadDeviceID();

  if (own.ValidateConfig) {
    args.Validate();
    if (own.EnsureConnectionForValidation) {
      auto profile = job::GetProfile(args);
      if (!profile) return profile.error();
      if (sz::KnownLanguage((*profile)->LanguageCode)) sz::GettextSetLanguage((*profile)->LanguageCode);
    }
  }

  // From here on the invocation is read only: what a step needs beyond it is its
  // parameter.
  const config::CommandLineArguments& invocation = args;
  auto handler = tasks::GetActionHandler(own.Action);
  if (!handler) return lib::errors::New(sz::Tr("The action parameter was invalid (try --help)"));
  return (*handler)(root, invocation);
}

}  // namespace quarnc
