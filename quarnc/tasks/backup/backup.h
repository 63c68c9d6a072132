// The backup job: one Protected Item into one Storage Vault, tracked on the server as a
// Backup job. The job process resolves the pair, seals the vault keys, creates the job
// and runs the sequence (lock audit and skip check, pre-commands, first use of the
// vault, the item type's step, the zero-file rule, a first deep verification,
// retention, post-commands). A step that needs administrator rights runs in a second
// torvik process through the elevator, attached to the same job.
#pragma once

#include <functional>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

// "run-backup": the outcome is the job's status on the server; the handler itself
// always succeeds (the fatal cases before the job exists end the process).
lib::Error EntryPoint_RunBackup(const lib::context::Context& ctx, const config::CommandLineArguments& args);
void runBackupset(const lib::context::Context& ctx, const config::CommandLineArguments& args);
job::CommandCompletion runBackupset_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                             job::JobInProgress& jip);

// The job side of an elevated step: torvik in stream mode with "run-backup-internal"
// and "-Elevate", whose "CONTROL CC" line is the step's result.
job::CommandCompletion backupElevatedOperation(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                               job::JobInProgress& jip, const backupParameters& p);
// Its argument list, from values alone (the password travels on standard input only);
// forwardedExtraData goes on as the step's "-ExtraData" when it is not empty.
std::vector<std::string> elevatedArguments(const config::Session& session, std::string_view forwardedExtraData,
                                           const libquarn::BackupJobAdvancedOptions& options, std::string_view jobID,
                                           std::string_view sourceID, std::string_view destinationID);

// "run-backup-internal": the elevated step inside the job named by "-Job".
lib::Error EntryPoint_RunBackupInternal(const lib::context::Context& ctx, const config::CommandLineArguments& args);
job::CommandCompletion BackupElevatedCommonEntryPoint(const lib::context::Context& ctx,
                                                      const config::CommandLineArguments& args, job::JobInProgress& jip,
                                                      std::string_view sourceID, std::string_view destinationID);


}  // namespace quarnc::tasks::backup
