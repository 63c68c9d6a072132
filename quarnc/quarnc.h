// The front end of torvik's "cmd" mode: one invocation runs one action of the action
// table. It turns the command line into the invocation's record, hands the whole
// invocation to the elevator when asked to, reads the account password from standard
// input, identifies the device, validates the user name and server address, fetches
// the profile and adopts its language, and then runs the action's handler.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/flags/flags.h"
#include "quarnc/config/config.h"

namespace quarnc {

// The values of the command line that steer the front end itself.
struct FrontEndFlags {
  std::string Action;
  // Read into the record's field of the action (CommandLineArguments::ReadExtraData).
  std::string ExtraData;
  bool PasswordOnStdin = false;
  bool ValidateConfig = true;
  bool EnsureConnectionForValidation = true;
  bool Elevate = false;
  bool ElevatorReadStdin = true;
};

// Declares every flag of the "cmd" mode on fs, bound to the record and to the front
// end's own values (which take their defaults at once).
void DeclareFlags(lib::flags::FlagSet& fs, config::CommandLineArguments& args, FrontEndFlags& own);

// Whether a flag of the front end's set takes the next argument as its value: the
// rule by which a forwarded command line is read.
bool FrontEndFlagTakesValue(std::string_view name);

// Runs the invocation named by the process's argument list (program name, then the
// arguments after the mode word) with the root context. A flag error ends the process
// with exit code 2; no device identity, a malformed user name or server address and
// an elevator hand-off end it themselves. Otherwise the result is the handler's, or
// "The action parameter was invalid (try --help)" for a name without a handler.
[[nodiscard]] lib::Error Quarnc_cmd_main(const lib::context::Context& root);

}  // namespace quarnc
