// Shadow copies in a backup: what one shadow copy covers, one attempt to take it through
// the shadow-copy library, the retry around it and the messages that make a failure
// permanent, the per-volume shadow copies of a path list, and the backup of the files
// that chosen writer components need.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/jobs.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/process/process.h"
#include "quarnc/shadowkit/shadowkit.h"

namespace quarnc::tasks::backup {

// Where the shadow-copy steps write their lines: the job's log.
using VssLog = std::function<void(std::string_view message, libquarn::Severity severity)>;
VssLog JobLog(job::JobInProgress& jip);

struct vssWriterComponent {
  int64_t Type = 0;  // 1 database, 2 file group
  std::string Path;
  std::string Name;
  std::string FallbackPath;
};

struct vssSnapshotTarget {
  std::vector<std::string> Volumes;
  bool AutoAddVolumesForAffectedFiles = false;
  // By writer identifier text ("{guid}"); an empty list takes the whole writer.
  std::map<std::string, std::vector<vssWriterComponent>> WriterComponents;
  bool UseCustomIncrementalMode = false;
  int64_t IncrementalMode = 0;

  // "VSS snapshot", or "VSS snapshot on volume [%s]" with the volumes.
  std::string Describe() const;
};

struct vssSnapshotAttempt {
  bool failureIsPermanent = false;
  bool unsupportedVolumeType = false;
  std::shared_ptr<shadowkit::VSSSnapshotHandle> ss;  // while the shadow copy exists
  std::vector<std::string> vssSnapshotMountPaths;

  bool Succeeded() const { return !vssSnapshotMountPaths.empty(); }
  // Moves every waiting library message into the log and updates the failure flags.
  lib::Error PumpVSSMessagesToJob(const VssLog& log);
};

// "FULL" ... "OTHER" as 1 ... 6.
lib::Result<int64_t> stringToIncrementalMode(std::string_view text);
// "VSS_CT_DATABASE" 1, "VSS_CT_FILEGROUP" 2.
lib::Result<int64_t> stringToCType(std::string_view text);

// The volume mount points of the paths; a path without one contributes nothing.
std::set<std::string> findLocalVolumesIn(const std::vector<std::string>& paths);

inline constexpr int kVSSAttempts = 5;

// One attempt: never fails as a call, the outcome is in the record.
vssSnapshotAttempt NewVSSSnapshotAttempt(const lib::context::Context& ctx, const VssLog& log,
                                         const vssSnapshotTarget& target);
// Up to five attempts, 0, 45, 90 and 135 seconds apart on the context's clock; a
// permanent failure or cancellation ends them. The attempt that succeeded, or none: its
// holder frees it and pumps its messages once more.
std::optional<vssSnapshotAttempt> NewVSSSnapshotAttemptWithRetry(const lib::context::Context& ctx,
                                                                 const VssLog& log,
                                                                 const vssSnapshotTarget& target);

// The work run while the per-volume shadow copies exist: the volumes without one, and
// the input paths rewritten into the shadow copies (input order).
using runWithVSSCallback =
    std::function<void(const std::vector<std::string>& unsnapshotted, const std::vector<std::string>& rewritten)>;
void runWithVSS(const lib::context::Context& ctx, const VssLog& log, const std::vector<std::string>& paths,
                const runWithVSSCallback& callback);

struct fileTypeEngineProps;
// The files-and-folders settings for a writer's files: the files and exclusions (the
// writer's, then the extra ones) moved into the shadow copy of their volume (the mount
// path at the volume's position), recorded back under the writer's paths, every file
// read again.
fileTypeEngineProps writerFilesProps(const std::vector<std::string>& addedVolumes,
                                     const std::vector<std::string>& mountPaths,
                                     const std::vector<std::string>& files, const std::vector<std::string>& excluded,
                                     const std::vector<std::string>& extraExclusions);

// Backs up the files that the target's writer components need, from a shadow copy of
// the volumes that hold them.
job::CommandCompletion runBackupset_vssTargetAffectedFiles(const lib::context::Context& ctx,
                                                           const config::CommandLineArguments& args,
                                                           job::JobInProgress& jip, const std::string& sourceID,
                                                           const process::Environment& env,
                                                           vssSnapshotTarget target,
                                                           const std::vector<std::string>& extraExclusions);

}  // namespace quarnc::tasks::backup
