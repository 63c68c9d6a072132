#include "quarnc/tasks/tasks.h"

#include <algorithm>

#include "quarnc/sz/sz.h"
#include "quarnc/tasks/b2bucket/b2bucket.h"
#include "quarnc/tasks/checkprocess/checkprocess.h"
#include "quarnc/tasks/mongodbbrowse/mongodbbrowse.h"
#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"
#include "quarnc/tasks/mysqlbrowse/mysqlbrowse.h"
#include "quarnc/tasks/profile/maintenance.h"
#include "quarnc/tasks/profile/profile.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::tasks {

namespace {

Error CheckProcess(const lib::context::Context& ctx, config::CommandLineArguments& args) {
  return checkprocess::TaskCheckProcess(ctx, args);
}

// The bucket actions read the account's key pair from standard input themselves.
Error ListB2Buckets(const lib::context::Context& ctx, config::CommandLineArguments& args) {
  return b2bucket::ListB2BucketsTask(ctx, args, stdin, stdout);
}
Error CreateB2Bucket(const lib::context::Context& ctx, config::CommandLineArguments& args) {
  return b2bucket::CreateB2BucketTask(ctx, args, stdin, stdout);
}

const std::vector<Action>& Rows() {
  namespace p = profile;
  static const std::vector<Action> rows = {
      {"b2-create-bucket", "CreateB2BucketTask", CreateB2Bucket},
      {"b2-list-buckets", "ListB2BucketsTask", ListB2Buckets},
      {"browse-vss-components", "BrowseVSSComponents", nullptr},
      {"change-password", "ChangePasswordTask", p::ChangePasswordTask},
      {"check-auth", "ActionCheckAuth", p::ActionCheckAuth},
      {"check-process", "TaskCheckProcess", CheckProcess},
      {"cleanup-updates", "CleanUpSoftwareUpdates", nullptr},
      {"delegate-server", "TaskLaunchDelegateServer", nullptr},
      {"delegate-set-autologin", "ClientSetDelegateLockState", nullptr},
      {"delegate-set-viewfilenames", "ClientSetDelegateViewFilenamesState", nullptr},
      {"delegate-status", "ClientGetDelegateStatus", nullptr},
      {"delete-snapshot", "TaskDeleteSingleSnapshot", nullptr},
      {"destination-snapshot-files", "PrintFilesInDestinationSnapshot", nullptr},
      {"destination-snapshot-list", "PrintSnapshotsInDestination", nullptr},
      {"device-register", "TaskRegisterDevice", p::TaskRegisterDevice},
      {"diagnostic-params", "TaskGetParams", nullptr},
      {"dispatch", "DispatchTask", nullptr},
      {"dispatch-proxy-assert-login", "DispatchProxyClient_LoginOnly_NSIS", nullptr},
      {"dispatch-proxy-assert-login-nix", "DispatchProxyClient_LoginOnly_Linux", nullptr},
      {"dispatch-proxy-listen", "DispatchProxyClient", nullptr},
      {"edb-browse", "Task_EDBBrowse", nullptr},
      {"edb-browse-json", "Task_EDBBrowseJSON", nullptr},
      {"edb-browse-json-vss", "Task_EDBBrowseJSONVSS", nullptr},
      {"elevator-server", "TaskElevatorServer", nullptr},
      {"elevator-tests", "TaskElevatorTests", nullptr},
      {"fence", "RunFenceTask", nullptr},
      {"find", "RunSearchingTask", nullptr},
      {"get-news", "DisplayNews", p::DisplayNews},
      {"get-profile", "ActionGetProfile", p::ActionGetProfile},
      {"hv-browse", "TaskHyperVBrowse", nullptr},
      {"import-apply", "ImportApplyWrapperProcessTask", nullptr},
      {"import-apply-inner", "ImportApplyInnerProcessTask", nullptr},
      {"import-scan-options", "Import_ListSources", nullptr},
      {"infoserver", "TaskInfoServer", nullptr},
      {"job-detail", "PrintJobInfo", p::PrintJobInfo},
      {"job-properties", "PrintSingleJobProperties", p::PrintSingleJobProperties},
      {"list-jobs", "PrintJobList", p::PrintJobList},
      {"list-storage-providers", "ListStorageProviders", p::ListStorageProviders},
      {"list-vss-writers", "VssWriterList", nullptr},
      {"mongodbbrowse", "PrintMONGODBBrowse", mongodbbrowse::PrintMONGODBBrowse},
      {"mssqlbrowse", "PrintMSSQLBrowse", mssqlbrowse::PrintMSSQLBrowse},
      {"mysqlbrowse", "PrintMySQLBrowse", mysqlbrowse::PrintMySQLBrowse},
      {"remove", "RunDeleteTask", nullptr},
      {"request-storage", "AddStorageFromProvider", p::AddStorageFromProvider},
      {"restore", "RunRestoreTask", nullptr},
      {"run-backup", "EntryPoint_RunBackup", nullptr},
      {"run-backup-delegate", "TaskRunBackupByDelegate", nullptr},
      {"run-backup-internal", "EntryPoint_RunBackupInternal", nullptr},
      {"run-deepverify", "TaskDeepVerify", p::TaskDeepVerify},
      {"run-reindex", "TaskReindex", p::TaskReindex},
      {"run-retention", "ApplyRetention", nullptr},
      {"run-unlock", "TaskUnlock", p::TaskUnlock},
      {"set-profile", "ActionSetProfile", p::ActionSetProfile},
      {"terminate-other", "TaskTerminateOther", TaskTerminateOther},
      {"unauth-delegate", "ClientUnauthDelegate", nullptr},
      {"uninstall-pls", "TaskUninstallPLS", nullptr},
      {"update-software", "RunUpdateSoftware", nullptr},
      {"update-software-use-saved-credentials", "StartFallbackupUpdateTask", nullptr},
      {"windisk-browse", "BrowseTask", nullptr},
      {"windowseventlog-install", "TaskWELInstall", windowseventlog::TaskWELInstall},
      {"windowseventlog-uninstall", "TaskWELUninstall", windowseventlog::TaskWELUninstall},
  };
  return rows;
}

}  // namespace

const std::vector<Action>& ActionTable() { return Rows(); }

std::optional<ActionHandler> GetActionHandler(std::string_view name) {
  const auto& rows = Rows();
  auto it = std::find_if(rows.begin(), rows.end(), [&](const Action& a) { return name == a.name; });
  if (it == rows.end()) return std::nullopt;
  if (it->handler) return ActionHandler(it->handler);
  std::string action = it->name;
  return ActionHandler([action](const lib::context::Context&, config::CommandLineArguments&) {
    return lib::errors::New(lib::fmt::Sprintf(sz::Tr("The action '%s' is not available in this build"), action));
  });
}

Error TaskTerminateOther(const lib::context::Context& ctx, config::CommandLineArguments& args) {
  // Reaching the process or not, the request has been made; the caller learns
  // nothing more from a failure.
  terminator::TerminateOther(ctx, args.ExtraData).Ignore();
  return nullptr;
}

}  // namespace quarnc::tasks
