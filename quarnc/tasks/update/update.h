// Software update. The server tells the dispatcher to install a new version; the
// action "update-software" (with administrator rights) runs a job that downloads the
// installer with progress, checks its signature, leaves "jobinfo.dat" naming the job
// and starts the installer. The installer replaces the program and stops it, so the
// job is normally completed after the restart: every new dispatcher looks for such
// folders 15 seconds after it starts, adds the installer's log to the waiting job,
// completes it and removes the download.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/httpclient/httpclient.h"
#include "lib/json/record.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::update {

using lib::Error;
using lib::context::Context;

inline constexpr const char* kDataDirName = "9aff3ad3-b3da-410a-b74b-55bf94958189";
inline constexpr const char* kFolderPrefix = "software-update-";
inline constexpr const char* kPlatform = "windows-x86_64";
inline constexpr const char* kInstallerName = "install.exe";
inline constexpr const char* kJobInfoName = "jobinfo.dat";
inline constexpr const char* kInstallLogName = "install.log";
inline constexpr uint64_t kLowSpaceWarning = 524'288'000;
inline constexpr int64_t kAssumedDownloadSize = 20'971'520;
// No installer is larger: a download past it fails, whatever the server announced.
inline constexpr int64_t kDownloadCeiling = int64_t{2} << 30;

// The signature trailer of an installer: the Ed25519 signature of every byte before
// it, then this marker.
inline constexpr std::string_view kSignatureMarker = "QUARN-INSTALLER1";
inline constexpr size_t kSignatureSize = 64;
inline constexpr size_t kTrailerSize = kSignatureSize + kSignatureMarker.size();

struct SoftwareUpdateDataFile {
  std::string Ref;
  std::string RemoteHash;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SoftwareUpdateDataFile;
    return Members(Member("Ref", &T::Ref), Member("RemoteHash", &T::RemoteHash));
  }
};

// The progress of one download on the scale of 100, written as "Downloading..." and
// "CONTROL SET" lines at every fifth position.
struct DownloadProgress {
  int64_t CurrentBytes = 0;
  int64_t ExpectBytes = 0;
  int64_t MinRange = 10;
  int64_t MaxRange = 90;
  int64_t lastProgressDisplay = 0;
  // Where the lines go; standard output when empty.
  std::function<void(std::string_view)> Out;

  size_t Write(size_t bytes);
};

// The size a "Content-Length" value announces; 0 when it is missing or unreadable.
int64_t AnnouncedSize(std::string_view contentLength);
// The expected size from a "Content-Length" value: missing, unreadable or 0 is
// kAssumedDownloadSize.
int64_t ExpectedSize(std::string_view contentLength);

// Where root keeps its update data folder when its temporary folder is shared with
// other accounts and no APPDATA is set: the service's own state folder.
inline constexpr const char* kRootStateDir = "/var/lib/torvik";
// The update data folder inside this process's temporary folder. For root, whose
// installer runs from it, only when that folder is its own alone: in a temporary folder
// that every account writes, another account could make the folder first and stop
// every update; root's then lies under APPDATA + "/torvik" (else kRootStateDir).
std::string getDataDir();
// getDataDir, created 0700 when missing. It must be a real folder of this account
// that nobody else can write: the installer runs from it with administrator rights.
lib::Result<std::string> assertDatadir();

// The pinned public key of installers (32 bytes).
std::string PinnedPublicKey();
// Checks the installer's signature against the key and cuts the trailer off, so that
// the file is the installer alone. Any failure leaves nothing fit to run.
Error VerifyInstaller(const std::string& path, std::string_view publicKey);
Error VerifyInstaller(const std::string& path);

// Starts the installer detached (a session of its own, streams to /dev/null) with
// "/S" and the "QUARN_UPGRADING_FROM..." variables; returns once it has started.
Error updateSoftware_runBinary(const std::string& path);

// What the job reaches outside itself; the defaults are the real ones.
struct Hooks {
  std::function<uint64_t(const std::string& path)> FreeSpace;
  std::function<lib::Result<std::unique_ptr<lib::httpclient::Response>>(const config::CommandLineArguments&)>
      Download;
  std::function<Error(const std::string& path)> Verify;
  std::function<Error(const std::string& path)> RunBinary;
  std::function<void(std::string_view line)> Out;  // CONTROL and progress lines
};
Hooks DefaultHooks();

job::CommandCompletion runUpdatePrepare_internal(const Context& ctx, const config::CommandLineArguments& args,
                                                 job::JobInProgress& jip, const Hooks& hooks = DefaultHooks());

// "update-software".
Error RunUpdateSoftware(const Context& ctx, const config::CommandLineArguments& args);
// "cleanup-updates" and the dispatcher's own pass; failures are "Updater: " lines on
// standard error.
Error CleanUpSoftwareUpdates(const Context& ctx, const config::CommandLineArguments& args);
// "cleanup-updates" with administrator rights, in the background.
void CleanUpSoftwareUpdates_Elevate(const Context& ctx, const config::Session& session);
Error cleanUpSoftwareUpdate(const Context& ctx, const config::CommandLineArguments& args, const std::string& folder);
// "update-software-use-saved-credentials".
Error StartFallbackupUpdateTask(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::update
