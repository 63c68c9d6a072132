#include "quarnc/tasks/update/update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <thread>

#include "lib/configdir/configdir.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/lineproto/control.h"
#include "lib/retry/retry.h"
#include "lib/version/version.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/job/api.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/runningjobs/runningjobs.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"

extern char** environ;

namespace quarnc::tasks::update {

namespace control = lib::lineproto::control;

namespace {

using namespace std::chrono_literals;
using job::CommandCompletion;
using libquarn::Severity;
using sz::Tr;

Error Errno(std::string_view what, const std::string& path) {
  return lib::errors::New(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// A file of this account's that only it may write, created anew (never through a
// link an attacker placed).
Error WritePrivateFile(const std::string& path, std::string_view data, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return Errno("open", path);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Error e = Errno("write", path);
      ::close(fd);
      return e;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Errno("close", path);
  return {};
}

// A file of this account's, read whole: never through a link, and refused when another
// account owns it (whoever planted it chose what root would read).
lib::Result<std::string> ReadOwnFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return lib::Fail(Errno("open", path));
  struct CloseIt {
    int fd;
    ~CloseIt() { ::close(fd); }
  } closeIt{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return lib::Fail(Errno("stat", path));
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return lib::Fail(lib::errors::New("open " + path + ": not a file of this account"));
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lib::Fail(Errno("read", path));
    if (n == 0) return data;
    data.append(buf, static_cast<size_t>(n));
  }
}

// The update job's own rule for its folders: a real folder of this account that no
// other account can write. Nothing when it holds; else the job's line.
Error CheckPrivateDir(const std::string& dir, const struct stat& st) {
  if (S_ISLNK(st.st_mode) || (S_ISDIR(st.st_mode) && (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0))) {
    return lib::errors::New(lib::fmt::Sprintf("Path '%s' is not a private directory", dir));
  }
  if (!S_ISDIR(st.st_mode)) {
    return lib::errors::New(lib::fmt::Sprintf("Path '%s' exists but isn't a directory!", dir));
  }
  return {};
}

// A lock on the update folder itself, held by the job process while its body runs: a
// clean-up pass (of a dispatcher that started meanwhile) must not complete the job and
// delete the installer under a job that is still waiting for it. Not inherited by the
// installer, and released when the process ends, however it ends.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder, bool wait) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

size_t DownloadProgress::Write(size_t bytes) {
  CurrentBytes += static_cast<int64_t>(bytes);
  const double fraction = ExpectBytes > 0 ? static_cast<double>(CurrentBytes) / static_cast<double>(ExpectBytes) : 1.0;
  int64_t pos = MinRange + static_cast<int64_t>(static_cast<double>(MaxRange - MinRange) * fraction);
  if (pos > MaxRange) pos = MaxRange;
  if (pos != lastProgressDisplay) {
    lastProgressDisplay = pos;
    if (pos % 5 == 0) {
      const std::string text = lib::fmt::Sprintf("Downloading... (%.1f%%)\n", fraction * 100) +
                               control::Number(control::kSet, pos) + "\n";
      if (Out) {
        Out(text);
      } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      }
    }
  }
  return bytes;
}

int64_t AnnouncedSize(std::string_view contentLength) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(contentLength.data(), contentLength.data() + contentLength.size(), n);
  if (ec != std::errc() || end != contentLength.data() + contentLength.size() || n < 0) return 0;
  return n;
}

int64_t ExpectedSize(std::string_view contentLength) {
  const int64_t n = AnnouncedSize(contentLength);
  return n == 0 ? kAssumedDownloadSize : n;
}

// The data folder's place in this process's temporary folder, where every build before
// root's own state folder kept it.
std::string tempDataDir() {
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return (tmp / kDataDirName).string();
}

std::string getDataDir() {
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  if (::geteuid() == 0) {
    struct stat st {};
    const bool own = ::lstat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & 022) == 0;
    if (!own) {
      const std::string app = lib::configdir::UserConfigDir();
      return (app.empty() ? std::string(kRootStateDir) : app + "/torvik") + "/" + kDataDirName;
    }
  }
  return tempDataDir();
}

lib::Result<std::string> assertDatadir() {
  const std::string dir = getDataDir();
  // Root's folder may lie in a state folder not made yet: its parents are made closed.
  if (::geteuid() == 0) {
    std::string parent = std::filesystem::path(dir).parent_path().string();
    std::vector<std::string> missing;
    for (struct stat ps {}; !parent.empty() && parent != "/" && ::lstat(parent.c_str(), &ps) != 0 && errno == ENOENT;
         parent = std::filesystem::path(parent).parent_path().string()) {
      missing.push_back(parent);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return lib::Fail(Errno("mkdir", *it));
    }
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return lib::Fail(Errno("lstat", dir));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return lib::Fail(Errno("mkdir", dir));
    if (::lstat(dir.c_str(), &st) != 0) return lib::Fail(Errno("lstat", dir));
  }
  if (Error e = CheckPrivateDir(dir, st)) return lib::Fail(e);
  return dir;
}

Error updateSoftware_runBinary(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  const auto& v = lib::version::kVersion;
  env.push_back(std::string("QUARN_UPGRADING_FROM=") + v);
  std::string major, minor, revision;
  {
    std::string_view s = v;
    auto dot1 = s.find('.');
    auto dot2 = dot1 == std::string_view::npos ? dot1 : s.find('.', dot1 + 1);
    major = std::string(s.substr(0, dot1));
    if (dot1 != std::string_view::npos) minor = std::string(s.substr(dot1 + 1, dot2 - dot1 - 1));
    if (dot2 != std::string_view::npos) revision = std::string(s.substr(dot2 + 1));
  }
  env.push_back("QUARN_UPGRADING_FROM_MAJOR=" + major);
  env.push_back("QUARN_UPGRADING_FROM_MINOR=" + minor);
  env.push_back("QUARN_UPGRADING_FROM_REVISION=" + revision);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = path, slashS = "/S";
  char* argv[] = {prog.data(), slashS.data(), nullptr};

  // The exec's failure comes back through a pipe that the exec itself closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return lib::errors::New(std::string("pipe: ") + std::strerror(errno));
  pid_t first = ::fork();
  if (first < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return lib::errors::New(std::string("fork: ") + std::strerror(errno));
  }
  if (first == 0) {
    ::close(report[0]);
    ::setsid();
    // The installer is nobody's child: it must outlive this process, which it stops.
    pid_t second = ::fork();
    if (second != 0) ::_exit(second < 0 ? 1 : 0);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (null > 2) ::close(null);
    }
    ::execve(prog.c_str(), argv, envp.data());
    int err = errno;
    [[maybe_unused]] ssize_t w = ::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int st = 0;
  while (::waitpid(first, &st, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) return lib::errors::New("exec " + path + ": " + std::strerror(err));
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return lib::errors::New("fork: the installer could not be started");
  return {};
}

Hooks DefaultHooks() {
  Hooks h;
  h.FreeSpace = [](const std::string& p) { return lib::freespace::Measure(p).Free(); };
  h.Download = [](const config::CommandLineArguments& a) { return job::SoftwareUpdate(a, kPlatform); };
  h.Verify = [](const std::string& p) { return VerifyInstaller(p); };
  h.RunBinary = updateSoftware_runBinary;
  h.Out = [](std::string_view line) { job::controlstatements::PrintLine(line); };
  return h;
}

CommandCompletion runUpdatePrepare_internal(const Context& ctx, const config::CommandLineArguments& args,
                                            job::JobInProgress& jip, const Hooks& hooks) {
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  hooks.Out(control::Number(control::kMax, 100));
  auto dataDir = assertDatadir();
  if (!dataDir) return jip.TaskError(cc, dataDir.error().Text());
  std::string tmpl = *dataDir + "/" + kFolderPrefix + "XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    return jip.TaskErrorF(cc, Tr("Can't create temporary directory: %s"), std::string(std::strerror(errno)));
  }
  const std::string folder = tmpl;
  FolderLock running(folder, true);
  // Once the installer runs, it runs from this folder and may leave its log there:
  // the clean-up after the restart (or the next one) removes it then.
  bool installerStarted = false;
  struct RemoveFolder {
    const std::string& path;
    const bool& keep;
    ~RemoveFolder() {
      if (!keep) lib::fs::RemoveAll(path).Ignore();
    }
  } guard{folder, installerStarted};

  jip.LogInfoF(Tr("Using temporary directory: %s"), folder);
  const uint64_t freeSpace = hooks.FreeSpace(folder);
  if (freeSpace < kLowSpaceWarning) {
    jip.LogInfoF(Tr("Warning: Only %s disk space is available"), lib::format::Bytes(freeSpace));
  }
  const std::string installer = folder + "/" + kInstallerName;
  int fd = ::open(installer.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0700);
  if (fd < 0) return jip.TaskErrorF(cc, Tr("Can't create temporary file: %s"), std::string(std::strerror(errno)));
  struct CloseFd {
    int& fd;
    ~CloseFd() {
      if (fd >= 0) ::close(fd);
    }
  } closeFd{fd};

  hooks.Out(control::Number(control::kSet, 10));
  jip.LogInfo(Tr("Downloading update..."));
  auto resp = hooks.Download(args);
  if (!resp) return jip.TaskErrorF(cc, Tr("Can't download update: %s"), resp.error().Text());
  // Written only while it fits what was announced, the ceiling and the free space: a
  // server could otherwise fill the volume of a job that runs as root.
  const int64_t announced = AnnouncedSize((*resp)->Get("Content-Length"));
  const int64_t room = static_cast<int64_t>(std::min<uint64_t>(freeSpace, static_cast<uint64_t>(kDownloadCeiling)));
  if (announced > kDownloadCeiling) {
    return jip.TaskErrorF(cc, Tr("Can't download update: %s"),
                          lib::fmt::Sprintf("the update's %d bytes are more than the %d bytes an update may have",
                                            announced, kDownloadCeiling));
  }
  if (announced > room) {
    return jip.TaskErrorF(cc, Tr("Can't download update: %s"),
                          lib::fmt::Sprintf("the update's %d bytes do not fit into the %s of free disk space", announced,
                                            lib::format::Bytes(freeSpace)));
  }
  const int64_t bound = announced > 0 ? announced : room;
  DownloadProgress progress;
  progress.ExpectBytes = ExpectedSize((*resp)->Get("Content-Length"));
  progress.Out = [&](std::string_view text) {
    // Two lines in one text: each goes out as a line of its own.
    for (size_t start = 0; start < text.size();) {
      size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) nl = text.size();
      hooks.Out(text.substr(start, nl - start));
      start = nl + 1;
    }
  };
  int64_t total = 0;
  std::array<uint8_t, 64 * 1024> buf;
  for (;;) {
    auto n = (*resp)->Read(buf);
    if (!n) {
      if (lib::errors::Is(n.error(), lib::io::Eof())) break;
      return jip.TaskErrorF(cc, Tr("Can't download update: %s"), n.error().Text());
    }
    if (total + static_cast<int64_t>(*n) > bound) {
      const std::string why =
          announced > 0 ? lib::fmt::Sprintf("the server sent more than the %d bytes it announced", announced)
          : bound < kDownloadCeiling
              ? lib::fmt::Sprintf("the update does not fit into the %s of free disk space", lib::format::Bytes(freeSpace))
              : lib::fmt::Sprintf("the update is larger than the %d bytes an update may have", kDownloadCeiling);
      return jip.TaskErrorF(cc, Tr("Can't download update: %s"), why);
    }
    for (size_t off = 0; off < *n;) {
      ssize_t w = ::write(fd, buf.data() + off, *n - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return jip.TaskErrorF(cc, Tr("Can't download update: %s"), std::string(std::strerror(errno)));
      off += static_cast<size_t>(w);
    }
    progress.Write(*n);
    total += static_cast<int64_t>(*n);
  }
  (*resp)->Close().Ignore();
  if (::close(fd) != 0) {
    fd = -1;
    return jip.TaskErrorF(cc, Tr("Can't download update: %s"), std::string(std::strerror(errno)));
  }
  fd = -1;
  jip.LogInfoF(Tr("Download complete (%d bytes), updating..."), total);
  hooks.Out(control::Number(control::kSet, 90));

  auto info = lib::json::Marshal(SoftwareUpdateDataFile{jip.JobID(), args.GetHashIdentifier()});
  if (!info) return jip.TaskError(cc, info.error().Text());
  // From here on the job's record waits in its folder for the clean-up after the
  // restart; until then a process that ended left it to the running-job sweep.
  job::runningjobs::HandOver(jip.JobID(), folder + "/" + kJobInfoName);
  if (Error e = WritePrivateFile(folder + "/" + kJobInfoName, *info, 0600)) return jip.TaskError(cc, e.Text());

  // Downloaded code runs with administrator rights: only a signed installer.
  if (Error e = hooks.Verify(installer)) return jip.TaskErrorF(cc, Tr("Can't run update file: %s"), e.Text());
  if (Error e = hooks.RunBinary(installer)) return jip.TaskErrorF(cc, Tr("Can't run update file: %s"), e.Text());
  installerStarted = true;

  const std::string waiting = Tr("Waiting for installer to complete...");
  jip.LogInfo(waiting);
  const std::pair<std::chrono::seconds, const char*> waits[] = {{30s, " (30s)"}, {30s, " (60s)"}, {60s, " (120s)"}};
  for (const auto& [d, suffix] : waits) {
    if (lib::context::Sleep(ctx, d)) return cc;
    jip.LogInfo(waiting + suffix);
  }
  if (lib::context::Sleep(ctx, 30s)) return cc;
  jip.LogCC(lib::fmt::Sprintf(Tr("Installation stalled (no progress after %s)"), std::string("150s")), Severity::Warning,
            cc);
  hooks.Out(control::Number(control::kSet, 100));
  return cc;
}

Error RunUpdateSoftware(const Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, "", "", libquarn::JobClassification::Update,
                   [](const Context& c, const config::CommandLineArguments& a, job::JobInProgress& jip) {
                     return runUpdatePrepare_internal(c, a, jip);
                   });
  return nullptr;
}

Error cleanUpSoftwareUpdate(const Context& ctx, const config::CommandLineArguments& args, const std::string& folder) {
  // Its job is still running in another process: that one completes it.
  FolderLock lock(folder, false);
  if (!lock.Held()) return {};
  // Read and removed as this account: only what it made itself.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return Errno("lstat", folder);
  if (Error e = CheckPrivateDir(folder, st)) return e;
  auto text = ReadOwnFile(folder + "/" + kJobInfoName);
  if (!text) return text.error();
  SoftwareUpdateDataFile info;
  if (Error e = lib::json::Unmarshal(*text, info)) return e;
  const std::string mine = args.GetHashIdentifier();
  if (info.RemoteHash != mine) {
    return lib::errors::New(lib::fmt::Sprintf(
        "Software update belongs to a different product (found '%s' expected '%s')", info.RemoteHash, mine));
  }
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  job::JobToJobInProgress(ctx, args, info.Ref, [&](const Context&, job::JobInProgress& jip) {
    jip.LogInfoF(Tr("Now running updated software (%s)."), std::string(lib::version::kVersion));
    auto log = ReadOwnFile(folder + "/" + kInstallLogName);
    if (!log) {
      jip.LogInfo(Tr("No additional detail"));
    } else {
      jip.LogInfo(Tr("Installation log:"));
      std::string_view rest = *log;
      for (;;) {
        size_t nl = rest.find('\n');
        jip.LogInfo(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
      }
    }
    if (Error e = lib::fs::RemoveAll(folder)) {
      jip.LogCC(lib::fmt::Sprintf(Tr("Couldn't remove update files: %s"), e.Text()), Severity::Warning, cc);
    }
  });
  const auto status = cc.Sev == Severity::Warning ? libquarn::JobStatus::Warning : libquarn::JobStatus::Success;
  Error err = lib::retry::Call(ctx, lib::retry::AnyErrorIsRetryable([&](const Context&) {
    return job::SetJobStatus(args, info.Ref, status, cc);
  }));
  // The update job's own running-job record, which named the folder: its record is
  // complete now, so it goes (a sweep would find it so and remove it too).
  if (!err) job::runningjobs::CompleteJobOfEndedProcess(args, info.Ref, job::runningjobs::EndedText());
  return err;
}

// The folders of one data folder, each completed and removed. True when the data
// folder is this account's own (and so was walked).
bool cleanUpSoftwareUpdatesIn(const Context& ctx, const config::CommandLineArguments& args, const std::string& dir) {
  // A folder that another account made or can write holds whatever it chose to plant:
  // links to root's files, job records of its own server. Skipped as the job skips it.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  if (Error e = CheckPrivateDir(dir, st)) {
    std::fprintf(stderr, "Updater: %s\n", e.Text().c_str());
    std::fflush(stderr);
    return false;
  }
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied,
                                                   ec);
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (!it->is_directory(sec) || it->is_symlink(sec)) continue;
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kFolderPrefix)) continue;
    it.disable_recursion_pending();
    if (Error e = cleanUpSoftwareUpdate(ctx, args, it->path().string())) {
      std::fprintf(stderr, "Updater: %s\n", e.Text().c_str());
      std::fflush(stderr);
    }
  }
  return true;
}

Error CleanUpSoftwareUpdates(const Context& ctx, const config::CommandLineArguments& args) {
  const std::string dir = getDataDir();
  cleanUpSoftwareUpdatesIn(ctx, args, dir);
  // Builds before root's folder moved out of a shared temporary folder kept it there: the
  // update that installed this build waits in it. Only a folder root made and alone can
  // write is read, and each update's folder goes once it is completed.
  const std::string earlier = tempDataDir();
  // Nothing else uses that folder any more: it goes once it is empty. An update of
  // another account (another server, user or password) waits in it for that
  // account's own pass, and so does one this pass could not complete: either keeps it.
  if (earlier != dir && cleanUpSoftwareUpdatesIn(ctx, args, earlier)) ::rmdir(earlier.c_str());
  return nullptr;
}

void CleanUpSoftwareUpdates_Elevate(const Context& ctx, const config::Session& session) {
  auto p = process::quarnprocess::New(nullptr, {"cmd", "-Action", "cleanup-updates", "-Username", session.Username,
                                                "-Server", session.ServerURL, "-Elevate=true", "-PasswordOnStdin"});
  p.SetStdinString(session.Password + "\n");
  p.RunIgnoreContext(ctx);
}

Error StartFallbackupUpdateTask(const Context& ctx, const config::CommandLineArguments&) {
  auto saved = delegate::LoadDiskConfig();
  if (!saved) return saved.error();
  const auto& c = saved->Creds;
  auto p = process::quarnprocess::New(nullptr, {"cmd", "-Action", "update-software", "-Username", c.Username,
                                                "-Server", c.Server, "-Elevate=true", "-PasswordOnStdin"});
  p.SetStdinString(c.Password + "\n");
  return p.RunWait(ctx).Err;
}

}  // namespace quarnc::tasks::update
