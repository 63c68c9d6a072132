#include "quarnc/tasks/profile/engineaccess.h"

#include <cstdio>

#include "lib/fmt/sprintf.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/bash/bash.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::profile {

namespace errors = lib::errors;
using lib::fmt::Sprintf;

namespace {

// The engine environment of the selected vault, for no job; unknownVault is the
// failure for a vault that the profile does not have.
lib::Result<process::Environment> VaultEnvironment(const config::CommandLineArguments& args,
                                                   const std::string& unknownVault) {
  auto prof = job::GetProfile(args);
  if (!prof) return lib::Fail(prof.error());
  const auto& dests = (*prof)->Destinations;
  if (!dests || !dests->contains(args.SelectedDestination)) return lib::Fail(errors::New(unknownVault));
  return process::quarnprocess::BuildEngine1Params(args, dests->at(args.SelectedDestination), "");
}

// The value inside set "NAME=value". A quote in the value ends the quoted part for
// the command interpreter until the next one; there its operators are escaped, so
// that the line assigns the value and nothing else.
std::string CmdQuotedValue(std::string_view value) {
  std::string out;
  bool quoted = true;
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && std::string_view("&|<>^()").find(c) != std::string_view::npos) {
      out += '^';
    }
    out += c;
  }
  return out;
}

}  // namespace

lib::Error TaskInfoServer(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  auto env = VaultEnvironment(args, Sprintf("Unknown Storage Vault '%s'", args.SelectedDestination));
  if (!env) return env.error();
  process::LaunchableProcess child = process::quarnprocess::New(&*env, {"engine", "infoserver"});
  // The engine reads the requests straight from our input, so that each one reaches
  // it as the caller writes it and nothing after the password line is taken here.
  child.InheritStdin = true;
  std::fflush(nullptr);
  return child.RunPassthrough(ctx);
}

std::string FormatParams(const std::map<std::string, std::string>& env, std::string_view form) {
  std::string out;
  for (const auto& [name, value] : env) {
    if (form == "bash") {
      out += Sprintf("export %s=%s\n", name, process::bash::EscapeArg(value));
    } else if (form == "cmd") {
      out += Sprintf("set \"%s=%s\"\n", name, CmdQuotedValue(value));
    } else {
      out += Sprintf("%s=%s\n", name, value);
    }
  }
  return out;
}

lib::Error TaskGetParams(const lib::context::Context&, const config::CommandLineArguments& args) {
  auto env = VaultEnvironment(args, Sprintf(sz::Tr("Invalid storage vault '%s'"), args.SelectedDestination));
  if (!env) return env.error();
  std::string text = FormatParams(*env, args.ParamsForm);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace quarnc::tasks::profile
