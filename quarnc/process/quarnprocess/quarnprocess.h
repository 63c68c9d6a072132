// The program itself as a child of a job: the environment every such child receives
// (language, the child flag, a cancel key of its own) and the environment of an engine
// child for one Storage Vault and job.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/destinationconfig.h"
#include "quarnc/config/config.h"
#include "quarnc/process/process.h"

namespace quarnc::process::quarnprocess {

inline constexpr const char* kProgram = "torvik.exe";

// env, when given, is changed in place, so that children started one after another
// with one map share the cancel key the first received.
LaunchableProcess New(Environment* env, std::vector<std::string> args);

// A short-lived child run to its end: its standard output's lines joined as they stand
// (a JSON result may span lines; no JSON text holds a raw line feed), its standard
// error's lines joined by line feeds (a reason keeps its lines), and how the run ended.
struct ChildOutput {
  std::string Out, Err;
  lib::Error Failure;
};
ChildOutput RunToEnd(const lib::context::Context& ctx, const LaunchableProcess& proc);

// "QUARN_ENGINE1_PASSWORD", "QUARN_ENGINE1_REPOSITORY", "QUARN_DEVICE_ID", "QUARN_JOB_ID"
// and "QUARN_LANG" for the vault.
lib::Result<Environment> BuildEngine1Params(const config::CommandLineArguments& args,
                                            const libquarn::DestinationConfig& dest, std::string_view jobID);

}  // namespace quarnc::process::quarnprocess
