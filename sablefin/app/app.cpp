/*
 * Takes the program from its arguments to a 32-bit result: it parses, reads the password, logs on,
 * starts COM and then either lists the databases or makes a backup. The arguments are parsed
 * before the password line is read, and impersonation comes before COM and the connections. A
 * failure ahead of the listing or backup returns 255.
 */
#include "sablefin/app/app.h"

#include "sablefin/connection/connection.h"
#include "sablefin/options/options.h"
#include "sablefin/vdibackup/vdibackup.h"

namespace sablefin::app {

namespace {
constexpr std::uint32_t kUsage = 255;
}

std::uint32_t Run(const std::vector<std::u16string>& args, const platform::Platform& p, platform::ByteStream& in,
                  const std::shared_ptr<console::Console>& console) {
  if (args.empty()) {
    console->Err(u"Missing auth mode\n");
    return kUsage;
  }
  auto cl = options::Parse(args, *console);
  if (!cl) return kUsage;
  if (!cl->authModeGiven) {
    console->Err(u"Missing auth mode\n");
    return kUsage;
  }
  options::DumpOptions& o = cl->options;
  if (cl->usernameGiven) o.password = options::ReadPasswordLine(in);
  if (o.authMode == options::AuthMode::kWindows && !o.username.empty()) {
    platform::Token token = 0;
    if (std::uint32_t err = p.logon->LogonUser(o.username, o.password, token); err != 0) {
      console->Err(u"LogonUser: " + connection::LastErrorText(*p.messages, err) + u"\n");
      return kUsage;
    }
    if (std::uint32_t err = p.logon->Impersonate(token); err != 0) {
      console->Err(u"ImpersonateLoggedOnUser: " + connection::LastErrorText(*p.messages, err) + u"\n");
      return kUsage;
    }
    o.logonToken = token;
  }
  // A thread whose apartment was already set up in another mode is no failure here, and the run
  // goes on with it.
  if (winsys::Hresult hr = p.com->InitializeMultithreaded(); winsys::Failed(hr) && hr != winsys::kChangedMode) {
    console->Err(u"CoInitializeEx failed: 0x" + winsys::Hex(static_cast<std::uint32_t>(hr), 0, false) + u"\n");
    return kUsage;
  }
  if (cl->mode == options::RunMode::kList) {
    return static_cast<std::uint32_t>(connection::ListDatabases(o, *p.com, *p.messages, *console));
  }
  // Checked after the list branch, which needs no database name.
  if (o.database.empty()) {
    console->Err(u"Database name not supplied\n");
    return kUsage;
  }
  return vdibackup::RunVirtualDeviceBackup(o, p, console);
}

// Passes 0 to 6 and 255 through and turns the rest into 100; 0x80070100, for one, would otherwise
// leave as its low byte, 0.
int ProcessExitCode(std::uint32_t result) {
  if (result <= 6 || result == kUsage) return static_cast<int>(result);
  return kHresultExitCode;
}

}  // namespace sablefin::app
