// Server-tracked jobs. RunTaskFunc is the one road by which an operation runs as a
// job: created on the server, announced to the parent ("CONTROL JOBREF"), its body
// run with a JobInProgress to log to, its lines drained to the server, and completed
// with the status of the body's result. JobToJobInProgress lets a second process
// write into a job that another one created.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/jobs.h"
#include "quarnc/config/config.h"
#include "quarnc/job/api.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::job {

using TaskFunc = std::function<CommandCompletion(const lib::context::Context& ctx,
                                                 const config::CommandLineArguments& args, JobInProgress& jip)>;

// Creates, runs and completes a job. Returns once the job is completed; when the job
// cannot be created or completed the process ends with exit code 1.
void RunTaskFunc(const lib::context::Context& ctx, const config::CommandLineArguments& args, std::string_view sourceID,
                 std::string_view destinationID, libquarn::JobClassification classification, const TaskFunc& task);

void JobToJobInProgress(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                        std::string_view jobID,
                        const std::function<void(const lib::context::Context&, JobInProgress&)>& body);

// The completion call with the result's figures.
lib::Error SetJobStatus(const config::Session& session, std::string_view jobID, libquarn::JobStatus status,
                        const CommandCompletion& cc);
// The completion's statistics fields, after "JobID" and "SetStatus".
Fields CompletionFields(const CommandCompletion& cc);

// The latest job of the pair (the later of equal start times); none without an error
// when no job matches.
lib::Result<std::optional<libquarn::BackupJobDetail>> LastJobFor(const config::Session& session,
                                                                 std::string_view sourceID,
                                                                 std::string_view destinationID);
// The same choice over a list already read.
std::optional<libquarn::BackupJobDetail> LastJobIn(const std::vector<libquarn::BackupJobDetail>& jobs,
                                                   std::string_view sourceID, std::string_view destinationID);

// How the process ends on the two fatal failures of RunTaskFunc and on those of a job
// process before its job exists (tests replace it).
void SetExitForTest(std::function<void(int)> exitFn);
void ExitProcess(int code);

}  // namespace quarnc::job
