// The kinds of Protected Item a backup can run, each mapped to the step that backs it
// up and to whether that step needs administrator rights (and so runs in an elevated
// torvik process attached to the same job).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/userpolicy.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/process/process.h"

namespace quarnc::tasks::backup {

using PropertyMap = std::map<std::string, std::string>;

// What every item type's step is given.
struct backupParameters {
  std::string SourceID;
  std::string DestinationID;
  PropertyMap EngineProps;
  // The engine environment of the job (QUARN_ENGINE1_* and the limits).
  process::Environment RepoEnv;
  std::vector<libquarn::ExtraFileExclusion> MandatoryExclusions;
  // The job's options: its rule's, or those of the invocation that named the item
  // and the vault.
  libquarn::BackupJobAdvancedOptions Options;
};

using engineExecFn = std::function<job::CommandCompletion(const lib::context::Context& ctx,
                                                          const config::CommandLineArguments& args,
                                                          job::JobInProgress& jip, const backupParameters& p)>;

struct engineType {
  // A step for the job process ahead of an elevated one; no type has one yet.
  engineExecFn UnelevatedPrep;
  bool ExecElevated = false;
  engineExecFn Exec;
};

// The step of the engine type; fails with "Don't know how to backup this type (did the
// software version change?)" for a type without one.
lib::Result<engineType> dispatch(std::string_view engine, const PropertyMap& props);

// The engine types, in table order.
const std::vector<std::string>& EngineTypeNames();

// The result of a step whose item type is not part of this build: the job's error line
// "Backing up Protected Items of type '%s' is not available in this build".
job::CommandCompletion NotAvailableInThisBuild(job::JobInProgress& jip, std::string_view engine);

}  // namespace quarnc::tasks::backup
