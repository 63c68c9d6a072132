// What the sign-in, main and account windows ask of the application object: its
// branding, the file-name consent it was told by the delegate, and the operations that
// end, restart or sign out the GUI. The application object installs itself here; until
// one is installed (and in tests) a plain one runs the delegate's commands itself.
#pragma once

#include <QString>

#include <functional>

#include "pellory/commandworker.h"

namespace pellory::mainwindow {

struct Branding {
  QString ProductName = QStringLiteral("Backup");
  QString CompanyName;
  QString HelpURL;
  bool HelpIsPopup = false;
  QString AccountRegisterURL;
  QString DefaultLoginServerURL;
  bool HideBackgroundLogo = false;
};

class ShellAccess {
 public:
  virtual ~ShellAccess();

  virtual Branding branding() const { return brand; }
  virtual QString language() const;
  virtual void setLanguage(const QString& code);
  virtual bool allowFileNames() const { return fileNamesAllowed; }
  virtual void setRestartOnRelayExit(bool on) { restartOnExit = on; }
  virtual bool restartOnRelayExit() const { return restartOnExit; }

  // Ends the GUI with that status.
  virtual void quit(int status);
  // Runs "delegate-set-autologin" ("false" to unlock automatically, "true" to lock); on
  // success the stored credentials take the flag. done gets whether it succeeded.
  virtual void setUnlockAutomatically(bool unlock, std::function<void(bool ok)> done);
  // Switches automatic unlock off, then restarts the GUI whatever the result.
  virtual void applicationLock();
  // Makes the delegate forget the account ("unauth-delegate") and signs the GUI out.
  virtual void logout();
  virtual void restart();

  Branding brand;
  bool fileNamesAllowed = true;
  bool restartOnExit = false;
};

// A setter of the delegate ("delegate-set-autologin", "delegate-set-viewfilenames")
// with its value. The delegate takes a change that widens what others may do (automatic
// unlock, file names shown to the server) only with the account's password, which goes
// on standard input.
CommandInput makeDelegateSetterCommand(const QString& action, const QString& value);

ShellAccess* shell();
// Not owned; null puts the plain one back.
void setShell(ShellAccess* s);

}  // namespace pellory::mainwindow
