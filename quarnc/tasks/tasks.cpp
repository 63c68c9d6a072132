/*
 * Maps an action name to the function that carries it out, through one table that the listing and
 * the lookup both read. A caller passes the name to the lookup, gets back a callable or nothing,
 * and runs that callable with its context and arguments. Most of the work lives in the subsystems
 * the rows point to; the small functions ahead of the table adapt calls that need extra arguments
 * or more than one step. Which actions need administrator rights is answered from a separate list
 * of names, so a new action may need an entry in both places. Cancelling another process is
 * implemented here too, with a second attempt through the delegate.
 */
#include "quarnc/tasks/tasks.h"

#include <algorithm>
#include <cerrno>

#include "lib/fmt/sprintf.h"

#include "quarnc/delegate/client.h"
#include "quarnc/delegate/legacy/legacy.h"
#include "quarnc/delegate/runbackup.h"
#include "quarnc/delegate/server.h"
#include "quarnc/job/runningjobs/runningjobs.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/b2bucket/b2bucket.h"
#include "quarnc/tasks/backup/backup.h"
#include "quarnc/tasks/checkprocess/checkprocess.h"
#include "quarnc/tasks/delete/delete.h"
#include "quarnc/tasks/dispatch/dispatch.h"
#include "quarnc/tasks/edbbrowse/edbbrowse.h"
#include "quarnc/tasks/elevator/elevator.h"
#include "quarnc/tasks/hvbrowse/hvbrowse.h"
#include "quarnc/tasks/importer/importer.h"
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"
#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"
#include "quarnc/tasks/mysqlbrowse/mysqlbrowse.h"
#include "quarnc/tasks/profile/engineaccess.h"
#include "quarnc/tasks/profile/maintenance.h"
#include "quarnc/tasks/profile/profile.h"
#include "quarnc/tasks/restore/restore.h"
#include "quarnc/tasks/retention/retention.h"
#include "quarnc/tasks/search/search.h"
#include "quarnc/tasks/snapshots/snapshots.h"
#include "quarnc/tasks/update/update.h"
#include "quarnc/tasks/vssbrowse/vssbrowse.h"
#include "quarnc/tasks/windiskbrowse/windiskbrowse.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::tasks {

namespace {

Error CheckProcess(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  return checkprocess::TaskCheckProcess(ctx, args);
}

// The GUI's follow-up to a job child that it saw end badly: that job ("-Job", when the
// child named it), then every job of the account whose process is gone.
Error CompleteEndedJobs(const lib::context::Context&, const config::CommandLineArguments& args) {
  // An empty SelectedJob skips only this step; the sweep below runs either way.
  if (!args.SelectedJob.empty()) {
    // The named job goes first and gets the ended-process text as its explanation, before the
    // general sweep looks at the account's remaining jobs.
    job::runningjobs::CompleteJobOfEndedProcess(args, args.SelectedJob, job::runningjobs::EndedText());
  }
  job::runningjobs::CompleteAbandonedJobs(args);
  // Success is reported whatever the two steps above achieved, so a caller cannot tell from the
  // result whether a job was completed.
  return {};
}

// The bucket actions read the account's key pair from standard input themselves.
Error ListB2Buckets(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  // A row holds a plain function pointer taking only the context and the arguments, so the two
  // streams have to be bound in a wrapper like this one.
  return b2bucket::ListB2BucketsTask(ctx, args, stdin, stdout);
}
Error CreateB2Bucket(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  return b2bucket::CreateB2BucketTask(ctx, args, stdin, stdout);
}

Error WindiskBrowse(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  return windiskbrowse::BrowseTask(ctx, args);
}

// A name should stand in one row only: the lookup takes the first match, so a second row with the
// same name could never be reached. The rows are kept in name order for the reader and for callers
// that list them; the lookup itself does not depend on it.
const std::vector<Action>& Rows() {
  namespace p = profile;
  // Built on the first call and kept for the life of the process, so references to the vector and
  // pointers into its rows stay valid. Initialisation of a local static is thread-safe, and later
  // calls only read it.
  static const std::vector<Action> rows = {
      {"b2-create-bucket", "CreateB2BucketTask", CreateB2Bucket},
      {"b2-list-buckets", "ListB2BucketsTask", ListB2Buckets},
      {"browse-vss-components", "BrowseVSSComponents", vssbrowse::BrowseVSSComponents},
      {"change-password", "ChangePasswordTask", p::ChangePasswordTask},
      {"check-auth", "ActionCheckAuth", p::ActionCheckAuth},
      {"check-process", "TaskCheckProcess", CheckProcess},
      {"cleanup-updates", "CleanUpSoftwareUpdates", update::CleanUpSoftwareUpdates},
      {"complete-ended-jobs", "TaskCompleteEndedJobs", CompleteEndedJobs},
      {"delegate-server", "TaskLaunchDelegateServer", delegate::TaskLaunchDelegateServer},
      {"delegate-set-autologin", "ClientSetDelegateLockState", delegate::ClientSetDelegateLockState},
      {"delegate-set-viewfilenames", "ClientSetDelegateViewFilenamesState", delegate::ClientSetDelegateViewFilenamesState},
      {"delegate-status", "ClientGetDelegateStatus", delegate::ClientGetDelegateStatus},
      {"delete-snapshot", "TaskDeleteSingleSnapshot", retention::TaskDeleteSingleSnapshot},
      {"destination-snapshot-files", "PrintFilesInDestinationSnapshot", snapshots::PrintFilesInDestinationSnapshot},
      {"destination-snapshot-list", "PrintSnapshotsInDestination", snapshots::PrintSnapshotsInDestination},
      {"device-register", "TaskRegisterDevice", p::TaskRegisterDevice},
      {"diagnostic-params", "TaskGetParams", p::TaskGetParams},
      {"dispatch", "DispatchTask", dispatch::DispatchTask},
      {"dispatch-proxy-assert-login", "DispatchProxyClient_LoginOnly_NSIS", delegate::DispatchProxyClient_LoginOnly_NSIS},
      {"dispatch-proxy-assert-login-nix", "DispatchProxyClient_LoginOnly_Linux", delegate::DispatchProxyClient_LoginOnly_Linux},
      {"dispatch-proxy-listen", "DispatchProxyClient", delegate::DispatchProxyClient},
      {"edb-browse", "Task_EDBBrowse", edbbrowse::Task_EDBBrowse},
      {"edb-browse-json", "Task_EDBBrowseJSON", edbbrowse::Task_EDBBrowseJSON},
      {"edb-browse-json-vss", "Task_EDBBrowseJSONVSS", edbbrowse::Task_EDBBrowseJSONVSS},
      {"elevator-server", "TaskElevatorServer", elevator::TaskElevatorServer},
      {"elevator-tests", "TaskElevatorTests", elevator::TaskElevatorTests},
      {"fence", "RunFenceTask", delegate::RunFenceTask},
      {"find", "RunSearchingTask", search::RunSearchingTask},
      {"get-news", "DisplayNews", p::DisplayNews},
      {"get-profile", "ActionGetProfile", p::ActionGetProfile},
      {"hv-browse", "TaskHyperVBrowse", hvbrowse::TaskHyperVBrowse},
      {"import-apply", "ImportApplyWrapperProcessTask", importer::ImportApplyWrapperProcessTask},
      {"import-apply-inner", "ImportApplyInnerProcessTask", importer::ImportApplyInnerProcessTask},
      {"import-scan-options", "Import_ListSources", importer::Import_ListSources},
      {"infoserver", "TaskInfoServer", p::TaskInfoServer},
      {"job-detail", "PrintJobInfo", p::PrintJobInfo},
      {"job-properties", "PrintSingleJobProperties", p::PrintSingleJobProperties},
      {"list-jobs", "PrintJobList", p::PrintJobList},
      {"list-storage-providers", "ListStorageProviders", p::ListStorageProviders},
      {"list-vss-writers", "VssWriterList", vssbrowse::VssWriterList},
      {"mongodbbrowse", "PrintMONGODBBrowse", mongodbbrowse::PrintMONGODBBrowse},
      {"mssqlbrowse", "PrintMSSQLBrowse", mssqlbrowse::PrintMSSQLBrowse},
      {"mysqlbrowse", "PrintMySQLBrowse", mysqlbrowse::PrintMySQLBrowse},
      {"remove", "RunDeleteTask", del::RunDeleteTask},
      {"request-storage", "AddStorageFromProvider", p::AddStorageFromProvider},
      {"restore", "RunRestoreTask", restore::RunRestoreTask},
      {"run-backup", "EntryPoint_RunBackup", backup::EntryPoint_RunBackup},
      {"run-backup-delegate", "TaskRunBackupByDelegate", delegate::TaskRunBackupByDelegate},
      {"run-backup-internal", "EntryPoint_RunBackupInternal", backup::EntryPoint_RunBackupInternal},
      {"run-deepverify", "TaskDeepVerify", p::TaskDeepVerify},
      {"run-reindex", "TaskReindex", p::TaskReindex},
      {"run-retention", "ApplyRetention", retention::ApplyRetention},
      {"run-unlock", "TaskUnlock", p::TaskUnlock},
      {"set-profile", "ActionSetProfile", p::ActionSetProfile},
      {"terminate-other", "TaskTerminateOther", TaskTerminateOther},
      {"unauth-delegate", "ClientUnauthDelegate", delegate::ClientUnauthDelegate},
      {"uninstall-pls", "TaskUninstallPLS", delegate::legacy::TaskUninstallPLS},
      {"update-software", "RunUpdateSoftware", update::RunUpdateSoftware},
      {"update-software-use-saved-credentials", "StartFallbackupUpdateTask", update::StartFallbackupUpdateTask},
      {"windisk-browse", "BrowseTask", WindiskBrowse},
      {"windowseventlog-install", "TaskWELInstall", windowseventlog::TaskWELInstall},
      {"windowseventlog-uninstall", "TaskWELUninstall", windowseventlog::TaskWELUninstall},
  };
  return rows;
}

}  // namespace

const std::vector<Action>& ActionTable() { return Rows(); }

// Tells two failures apart. A name without a row gives nullopt at once, while a row with a null
// handler gives a callable that fails only when it is run. A row {"x-browse", "X", nullptr}, for
// example, is found, and running it reports that the action 'x-browse' is not available in this
// build.
std::optional<ActionHandler> GetActionHandler(std::string_view name) {
  const auto& rows = Rows();
  // The name is compared as a string_view over its full length, so case, surrounding spaces and an
  // embedded NUL all count: "check-auth" followed by a NUL byte, 11 characters in all, does not
  // match the 10-character row.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const Action& a) { return name == a.name; });
  if (it == rows.end()) return std::nullopt;
  if (it->handler) return ActionHandler(it->handler);
  std::string action = it->name;
  // The name is captured by value, so the callable can be kept and run later. The message is
  // translated when the action runs, not when it is looked up.
  return ActionHandler([action](const lib::context::Context&, const config::CommandLineArguments&) {
    return lib::errors::New(lib::fmt::Sprintf(sz::Tr("The action '%s' is not available in this build"), action));
  });
}

// Does not consult the table: a name that is unknown or missing from this list simply gives false.
// "update-software" is listed, but "update-software-use-saved-credentials" is not, because that
// task itself starts an "update-software" child with -Elevate=true.
bool IsElevatedAction(std::string_view name) {
  // Kept apart from the rows: the steps that need administrator rights.
  static constexpr std::string_view kElevated[] = {
      "browse-vss-components", "cleanup-updates", "edb-browse-json-vss", "hv-browse",     "mssqlbrowse",
      "run-backup-internal",   "uninstall-pls",   "update-software",     "windisk-browse",
  };
  return std::find(std::begin(kElevated), std::end(kElevated), name) != std::end(kElevated);
}

// An empty Error means success. The direct attempt comes first, and the delegate is asked only
// when that attempt was refused with EACCES and a user name is given; any other failure is
// reported as it is.
Error TaskTerminateOther(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  Error e = terminator::TerminateOther(ctx, args.CancelKey);
  if (!e) return nullptr;
  // A job of the dispatcher runs under the service's account, whose cancel pipes only
  // it may open: the delegate passes the cancel on for the account it is signed in to.
  if (!args.Username.empty() && lib::errors::Is(e, lib::errors::FromErrno(EACCES))) {
    // Uses the same cancel key as the direct attempt, so both routes aim at the same process.
    Error d = delegate::ClientCancelThroughDelegate(args, args.CancelKey);
    if (!d) return nullptr;
    // From here the delegate's failure replaces the EACCES of the direct attempt, so the final
    // message gives the reason the last route failed.
    e = d;
  }
  // The caller must learn that the process goes on.
  return lib::errors::New(lib::fmt::Sprintf("Couldn't cancel: %s", e.Text()));
}

}  // namespace quarnc::tasks
