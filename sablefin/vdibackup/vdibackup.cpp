/*
 * Names a fresh virtual device set, builds the BACKUP statement that refers to it, and runs that
 * statement on a detached thread while the calling thread moves the backup's bytes. The order is
 * fixed: the set is created before the statement starts, and its configuration and device are
 * asked for afterwards. The two threads meet in a StatementState, which carries the statement's
 * end and status back to the caller. A run counts as good when both halves agree: the device's
 * commands ended with the set closed, and the statement finished with status 0.
 */
#include "sablefin/vdibackup/vdibackup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sablefin/connection/connection.h"
#include "lib/sync/thread_safety.h"

namespace sablefin::vdibackup {

namespace {

using connection::HresultText;
using options::BackupMode;

// What the main thread learns of the statement thread: whether it ended and how.
struct StatementState {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  bool done GUARDED_BY(mu) = false;
  Hresult status GUARDED_BY(mu) = 0;

  // Status and done change under one lock, so a waiter that sees done also sees the final status.
  void Finish(Hresult s) {
    lib::sync::MutexLock lock(mu);
    done = true;
    status = s;
    cv.notify_all();
  }
  // Whether it ended within ms.
  bool WaitFor(std::uint32_t ms) {
    lib::sync::MutexLock lock(mu);
    // One deadline is fixed on entry, so spurious wakeups don't lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done) {
      // Finish may get the lock just as the time runs out, so the timeout path returns the current
      // flag rather than false.
      if (lock.WaitUntil(cv, until) == std::cv_status::timeout) return done;
    }
    return true;
  }
};

// A closing bracket inside the name is doubled so that it can't end the identifier early: a]b
// becomes [a]]b].
std::u16string DelimitedIdentifier(const std::u16string& name) {
  std::u16string out = u"[";
  for (char16_t c : name) {
    out += c;
    if (c == u']') out += u']';
  }
  return out + u"]";
}

// The transfer ends with this when the stream takes no more bytes.
constexpr Hresult kStreamFailed = winsys::FromWin32(kNotSupported);

}  // namespace

std::u16string BackupStatement(const options::DumpOptions& o) {
  bool log = o.backupMode == BackupMode::kLog || o.backupMode == BackupMode::kLogNoTruncate;
  std::u16string s = std::u16string(u"BACKUP ") + (log ? u"LOG " : u"DATABASE ") + DelimitedIdentifier(o.database) +
                     u" TO VIRTUAL_DEVICE = '" + o.deviceSetName + u"'";
  // Plain full and plain log backups take the default branch and get no WITH clause; log and
  // database were already told apart above.
  switch (o.backupMode) {
    case BackupMode::kFullCopyOnly: return s + u" WITH COPY_ONLY";
    case BackupMode::kDifferential: return s + u" WITH DIFFERENTIAL";
    case BackupMode::kLogNoTruncate: return s + u" WITH NO_TRUNCATE";
    default: return s;
  }
}

Hresult ExecuteBackupStatement(const options::DumpOptions& o, const platform::Platform& p, console::Console& console) {
  // Without it the statement would run as the account that started the program; a
  // failure shows as the server's refusal below.
  if (o.logonToken) p.logon->Impersonate(*o.logonToken);
  connection::Opened opened = connection::OpenConnection(o, *p.com, *p.messages, console);
  // A success status without a connection becomes kFail, since returning it as it stands would
  // report a finished backup.
  if (winsys::Failed(opened.status) || !opened.connection) return winsys::Failed(opened.status) ? opened.status : winsys::kFail;
  platform::Connection& c = *opened.connection;
  // As in ADO, 0 means no time limit; a large backup can outlast any fixed one.
  platform::ComError e = c.SetCommandTimeout(0);
  std::unique_ptr<platform::Recordset> none;
  if (!e.failed()) e = c.Execute(o.backupStatement, platform::kExecuteNoRecords, none);
  // A failure on closing counts as a failed statement. After an earlier error the result of Close
  // is dropped, so the first error is the one reported.
  if (!e.failed()) e = c.Close();
  else c.Close();
  if (e.failed()) {
    console.Err(u"Query failed: " + e.description + u"\n");
    return e.status;
  }
  return 0;
}

Hresult TransferCommands(platform::VirtualDevice& device, platform::ByteStream& stream, const platform::Platform& p,
                         console::Console& console) {
  for (;;) {
    platform::VdcCommand* cmd = nullptr;
    Hresult hr = device.GetCommand(p.timeouts.command, cmd);
    // The sole exit with 0. Success without a command is turned into kUnexpected below, so it
    // can't pass for a finished transfer.
    if (hr == platform::kVdClosed) return 0;
    if (winsys::Failed(hr) || !cmd) {
      if (!winsys::Failed(hr)) hr = winsys::kUnexpected;
      console.Err(u"Couldn't get VDI command: " + HresultText(*p.messages, hr) + u"\n");
      return hr;
    }
    std::uint32_t code = 0, bytes = 0;
    Hresult streamFailure = 0;
    switch (cmd->commandCode) {
      case platform::kVdcRead: {
        // The stream may move fewer bytes than asked, so both loops go on from the offset reached:
        // a block of 10 on a stream taking 4 at a time goes as 4, 4 and 2.
        while (bytes < cmd->size) {
          size_t n = stream.Read(cmd->buffer + bytes, cmd->size - bytes);
          if (n == 0) {
            code = kNotSupported;
            break;
          }
          bytes += static_cast<std::uint32_t>(n);
        }
        // If 100 bytes are asked for and the stream ends after 60, the command completes with size
        // 60, a count of 60 and kNotSupported. Unlike a short write, this doesn't end the loop.
        cmd->size = bytes;
        break;
      }
      case platform::kVdcWrite: {
        while (bytes < cmd->size) {
          size_t n = stream.Write(cmd->buffer + bytes, cmd->size - bytes);
          if (n == 0) {
            // The reader holds a stream with a gap from here on: the run must fail.
            code = kNotSupported;
            streamFailure = kStreamFailed;
            break;
          }
          bytes += static_cast<std::uint32_t>(n);
        }
        break;
      }
      // Nothing is held back here, so both complete with code 0 and no bytes.
      case platform::kVdcFlush:
      case platform::kVdcClearError: break;
      default: code = kNotSupported;
    }
    // The command is completed even when its write fell short, and before that failure is
    // returned, so the server learns of it. If completing fails too, that status is returned
    // instead.
    hr = device.CompleteCommand(cmd, code, bytes, 0);
    if (winsys::Failed(hr)) {
      console.Err(u"Couldn't complete VDI command: " + HresultText(*p.messages, hr) + u"\n");
      return hr;
    }
    if (streamFailure) {
      console.Err(u"Couldn't write the backup stream: " + HresultText(*p.messages, streamFailure) + u"\n");
      return streamFailure;
    }
  }
}

// Results 2 to 6 mark the setup step that failed: 2 naming the set or creating its component, 3
// creating the set, 4 a statement that ended too soon, 5 configuration, 6 opening the device.
// Later failures return an HRESULT.
std::uint32_t RunVirtualDeviceBackup(options::DumpOptions& o, const platform::Platform& p,
                                     const std::shared_ptr<console::Console>& console) {
  const winsys::MessageTable& messages = *p.messages;
  platform::Guid guid;
  if (Hresult hr = p.com->NewGuid(guid); winsys::Failed(hr)) {
    console->Err(u"Couldn't create a virtual device set name: " + HresultText(messages, hr) + u"\n");
    return 2;
  }
  // The name must be stored first because BackupStatement embeds it; both fields must be set
  // before the thread copies the options.
  o.deviceSetName = platform::GuidText(guid);
  o.backupStatement = BackupStatement(o);

  std::unique_ptr<platform::VirtualDeviceSet> set;
  if (Hresult hr = p.com->CreateDeviceSet(set); winsys::Failed(hr) || !set) {
    if (!winsys::Failed(hr)) hr = winsys::kClassNotRegistered;
    console->Err(u"Couldn't create VDI component: " + HresultText(messages, hr) +
                 u" (ensure SQLVDI.dll is registered?)\n");
    return 2;
  }
  platform::VDConfig config;
  config.deviceCount = 1;
  if (Hresult hr = set->CreateEx(o.instance, o.deviceSetName, config); winsys::Failed(hr)) {
    console->Err(u"Couldn't create virtual device set: " + HresultText(messages, hr) + u"\n");
    return 3;
  }

  // The thread may outlive this call (a failure below leaves it running, as the end of
  // the process would): it owns what it reads.
  auto state = std::make_shared<StatementState>();
  std::thread([state, o, p, console] { state->Finish(ExecuteBackupStatement(o, p, *console)); }).detach();
  // The server configures the set only once the statement has reached it; a statement
  // that ends this early has failed and printed why.
  if (state->WaitFor(p.timeouts.statementStart)) return 4;

  Hresult hr = 0;
  // Any failure is retried, not just a timeout, so the wait can reach three times the
  // configuration timeout; the last status is the one printed.
  for (int attempt = 0; attempt < 3; ++attempt) {
    hr = set->GetConfiguration(p.timeouts.configuration, config);
    if (!winsys::Failed(hr)) break;
  }
  if (winsys::Failed(hr)) {
    console->Err(u"Couldn't get configuration: " + HresultText(messages, hr) + u"\n");
    return 5;
  }
  platform::VirtualDevice* device = nullptr;
  // The set's single device goes by the set's own name, the same one the statement gives.
  hr = set->OpenDevice(o.deviceSetName, device);
  if (winsys::Failed(hr) || !device) {
    if (!winsys::Failed(hr)) hr = winsys::kUnexpected;
    console->Err(u"Couldn't open virtual device: " + HresultText(messages, hr) + u"\n");
    return 6;
  }

  Hresult transfer = TransferCommands(*device, console->Data(), p, *console);
  std::uint32_t result = static_cast<std::uint32_t>(transfer);
  if (transfer != 0) {
    // The transfer's status stays the result whether or not the statement ends in time; the
    // bounded wait gives its thread a chance to print its own error.
    state->WaitFor(p.timeouts.afterFailure);
  } else if (!state->WaitFor(p.timeouts.command)) {
    // A stream the server closed is a good backup only once its statement says so.
    console->Err(u"Couldn't finish the backup statement: " + HresultText(messages, platform::kVdTimedOut) + u"\n");
    result = static_cast<std::uint32_t>(platform::kVdTimedOut);
  } else {
    // WaitFor has released the mutex by now, so reading status takes it again. A failed statement
    // makes the run fail even though the stream was complete.
    lib::sync::MutexLock lock(state->mu);
    result = static_cast<std::uint32_t>(state->status);
  }
  set->Close();
  return result;
}

}  // namespace sablefin::vdibackup
